#pragma once

#include "OsValue.h"
#include "OsXMLAttributes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZCPackageFiles;

// Result codes of the package parsers. Any other non-zero value is the XML
// parser's own error code.
enum ZCEpubParseResult : int32_t {
    ZCEpubParseOK = 0,
    ZCEpubParseFileAccessFailed = -1,
    ZCEpubParseMissingPath = -50,      // no path, a refused path, or a bad mimetype file
    ZCEpubParseEmptyFile = -43,
    ZCEpubParseFileTooLarge = -27,     // a package metadata file past ZCEpubMaximumMetadataFileSize
};

// Package metadata files (container, package document, navigation, NCX,
// encryption, display options, media overlays) are read whole into memory;
// a larger one is refused before it is read.
inline constexpr uint64_t ZCEpubMaximumMetadataFileSize = 8u << 20;

// Base of the package's event-driven XML parsers: loads the file, keeps the
// stack of open element names, per-level sibling counters and the text found
// since the last element boundary, and offers the href helpers every parser
// needs. Subclasses override the three events and call the base StartElement
// first and the base EndElement last. One parse per instance; synchronous.
//
// Documents are read with network access, DTD loading and external entities
// off; XHTML named entities resolve from the platform's built-in table.
class ZCEpubXmlParseHandler {
public:
    ZCEpubXmlParseHandler();
    virtual ~ZCEpubXmlParseHandler();
    ZCEpubXmlParseHandler(ZCEpubXmlParseHandler const&) = delete;
    ZCEpubXmlParseHandler& operator=(ZCEpubXmlParseHandler const&) = delete;

    // Reads and parses the file: 0, −50 for an absent or empty path, −43 for
    // an empty file, −1 when it cannot be read, else the XML parser's code.
    int32_t parse(std::string const& path);
    // The same, reading the file from `files` (from disk when null).
    int32_t parse(std::string const& path, ZCPackageFiles const* files);
    // Parses bytes; an empty buffer answers 0 without parsing. The path, when
    // no XML path is set yet, becomes it (for RelativePathBase).
    int32_t parseData(OsData const& bytes, std::optional<std::string> const& path = std::nullopt);

    virtual void StartElement(std::string const& name, OsXMLAttributes const& attributes);
    virtual void FoundText(std::string_view text);
    virtual void EndElement(std::string const& name);
    virtual void SetCurrentNamespace(std::string const& uri) { m_currentNamespace = uri; }
    virtual void SetXmlPath(std::optional<std::string> path);

    std::optional<std::string> const& xmlPath() const { return m_xmlPath; }
    std::string const& currentNamespace() const { return m_currentNamespace; }
    // Folder of the XML path as a percent-encoded URL path ending in "/";
    // computed once, absent without a path.
    std::optional<std::string> const& RelativePathBase();

    // Innermost open element, null when none.
    std::string const* CurrentNodeName() const;
    void PopNodeName();
    std::vector<std::string> const& nodeNames() const { return m_nodeNames; }
    // 0-based position of the innermost open element among its parent's
    // element children.
    uint32_t childIndexInParent() const;
    // Text found since the last start or end of an element, as UTF-8.
    std::string const& foundText() const { return m_foundText; }
    void clearFoundText() { m_foundText.clear(); }

    // The local part of elementName (after its last ":") equals localName.
    static bool doesNodeMatch(std::string_view elementName, std::string_view localName);
    static bool doesAttributeMatch(std::string_view attributeName, std::string_view value, OsXMLAttributes const&);
    static std::vector<std::string> createArrayWithWhitespaceSplitting(std::string_view);
    // The part before the first "#", percent-escapes removed (unchanged when
    // an escape is malformed).
    static std::string copyHrefStrippingHash(std::string_view href);
    // The whole href with escapes removed (unchanged when malformed).
    static std::string createHrefString(std::string_view href);

    // Rewrites an "us-ascii"/"ascii" encoding declaration in the first 100
    // bytes to "UTF-8" in place without changing the length (such files are
    // often UTF-8 in fact, and UTF-8 reads true ASCII alike). Other
    // declarations (ISO-8859-1 included) are left to the XML parser.
    static void fixUpEncodingDeclaration(OsData& bytes);

private:
    std::vector<std::string> m_nodeNames;
    std::string m_currentNamespace;
    std::optional<std::string> m_xmlPath;
    std::optional<std::string> m_relativePathBase;
    bool m_relativePathBaseComputed { false };
    std::string m_foundText;
    std::vector<uint32_t> m_siblingCounters;
};

// Feeds a handler from the platform XML parser with namespace processing on;
// 0 or the parser's error code.
int32_t ZCParseXMLWithPlatformParser(ZCEpubXmlParseHandler& handler, OsData const& bytes);
