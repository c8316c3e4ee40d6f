#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"
#include "OsXMLError.h"
#include "OsXMLParserDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

// An event-driven XML parser over libxml2's SAX2 interface. It reads a
// document from bytes or a file and tells its delegate of each event.
// Declared encodings (and UTF-16 byte-order marks) are honoured; text reaches
// the delegate as UTF-8. Nothing outside the document is read: no DTD, no
// external entity, no network. XHTML named entities (&nbsp;, &mdash;...)
// resolve from a built-in table. One parse per parser.
class OsXMLParser : public OsObject {
public:
    static std::shared_ptr<OsXMLParser> create(OsData data);
    static std::shared_ptr<OsXMLParser> createWithContentsOfFile(std::string path);
    ~OsXMLParser() override;

    // Held weakly, and strongly for the duration of parse().
    void setDelegate(std::weak_ptr<OsXMLParserDelegate>);
    std::shared_ptr<OsXMLParserDelegate> delegate() const { return m_delegate.lock(); }

    bool shouldProcessNamespaces() const { return m_processNamespaces; }
    void setShouldProcessNamespaces(bool value) { m_processNamespaces = value; }
    bool shouldReportNamespacePrefixes() const { return m_reportNamespacePrefixes; }
    void setShouldReportNamespacePrefixes(bool value) { m_reportNamespacePrefixes = value; }

    // Runs the whole parse synchronously; true when the document was read to
    // its end without a fatal error and was not aborted.
    bool parse();
    // From a delegate callback: stops the parse; parse() then answers false
    // with a DelegateAbortedParse error. No further events are sent.
    void abortParsing();

    // The error that ended the last parse, if any.
    std::optional<OsError> parserError() const { return m_error; }

    // Position of the event being reported (1-based), valid inside callbacks.
    int64_t lineNumber() const;
    int64_t columnNumber() const;

    struct Impl;

private:
    OsXMLParser() = default;
    std::weak_ptr<OsXMLParserDelegate> m_delegate;
    OsData m_data;
    std::string m_path;
    bool m_fromFile { false };
    bool m_processNamespaces { false };
    bool m_reportNamespacePrefixes { false };
    std::optional<OsError> m_error;
    Impl* m_active { nullptr };
};
