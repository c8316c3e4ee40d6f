#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"
#include "OsXMLError.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Writes XML with libxml2's text writer: text and attribute values are
// escaped, open elements are closed by endDocument(). Output goes to memory,
// to a sink (an archive entry, for instance) or to a file, which is replaced
// atomically when the writer finishes. Every operation answers an OsError of
// OsXMLErrorDomain (WriteFailed) when libxml2 refuses it, as when ending an
// element that was never started.
class OsXMLWriter : public OsObject {
public:
    // The sink receives every block of output; it answers false to fail the write.
    using Sink = std::function<bool(std::string_view bytes)>;

    static std::shared_ptr<OsXMLWriter> createWithMemory();
    static std::shared_ptr<OsXMLWriter> createWithSink(Sink);
    // The file appears (or is replaced) only when finish() succeeds.
    static std::shared_ptr<OsXMLWriter> createWithFile(std::string path);
    ~OsXMLWriter() override;

    // The XML declaration; encoding defaults to UTF-8 (input is always UTF-8).
    OsStatus startDocument(std::string const& version = "1.0", std::string const& encoding = "UTF-8",
        std::optional<bool> standalone = std::nullopt);
    // Closes every open element and flushes.
    OsStatus endDocument();

    OsStatus startElement(std::string const& name);
    // prefix may be empty; a namespace URI declares the prefix on the element.
    OsStatus startElementNS(std::string const& prefix, std::string const& name, std::string const& namespaceURI = {});
    OsStatus endElement();
    // Ends the element with an end tag even when it is empty.
    OsStatus fullEndElement();
    OsStatus writeElement(std::string const& name, std::string const& content);

    OsStatus writeAttribute(std::string const& name, std::string const& value);
    OsStatus writeAttributeNS(std::string const& prefix, std::string const& name, std::string const& namespaceURI,
        std::string const& value);

    OsStatus writeString(std::string const& text);
    // Writes the text as it is, without escaping.
    OsStatus writeRaw(std::string const& text);
    OsStatus writeCDATA(std::string const& text);
    OsStatus writeComment(std::string const& text);
    OsStatus writeProcessingInstruction(std::string const& target, std::string const& content);
    OsStatus writeDTD(std::string const& name, std::string const& publicID = {}, std::string const& systemID = {},
        std::string const& subset = {});

    OsStatus setIndent(bool indent);
    OsStatus setIndentString(std::string const& indent);

    OsStatus flush();
    // Flushes; for a file writer, writes the file atomically. The writer
    // takes no more output afterwards.
    OsStatus finish();

    // What a memory writer holds so far (call flush() first for all of it).
    OsData const& data() const { return m_data; }
    std::string string() const { return std::string(m_data.begin(), m_data.end()); }

    struct Impl;

private:
    OsXMLWriter();
    OsStatus check(int result, char const* what);
    std::unique_ptr<Impl> m_impl;
    OsData m_data;
};
