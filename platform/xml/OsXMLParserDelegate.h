#pragma once

#include "OsError.h"
#include "OsValue.h"
#include "OsXMLAttributes.h"

#include <string>
#include <string_view>

class OsXMLParser;

// Receives the events of an OsXMLParser, in document order, on the thread
// that called parse(). Every method is optional.
//
// With namespace processing on, elementName is the local name, namespaceURI
// the element's namespace (empty for none) and qualifiedName the name as
// written ("dc:title"). With it off, elementName is the name as written and
// namespaceURI and qualifiedName are empty; namespace declarations then
// appear among the attributes ("xmlns", "xmlns:epub"). Attributes are keyed
// by their qualified name as written in both modes.
class OsXMLParserDelegate {
public:
    virtual ~OsXMLParserDelegate() = default;

    virtual void parserDidStartDocument(OsXMLParser&) { }
    virtual void parserDidEndDocument(OsXMLParser&) { }
    virtual void parserDidStartElement(OsXMLParser&, std::string const& elementName, std::string const& namespaceURI,
        std::string const& qualifiedName, OsXMLAttributes const& attributes) { }
    virtual void parserDidEndElement(OsXMLParser&, std::string const& elementName, std::string const& namespaceURI,
        std::string const& qualifiedName) { }
    // Only when the parser reports namespace prefixes.
    virtual void parserDidStartMappingPrefix(OsXMLParser&, std::string const& prefix, std::string const& namespaceURI) { }
    virtual void parserDidEndMappingPrefix(OsXMLParser&, std::string const& prefix) { }
    // Text arrives in chunks as the parser finds it; one text run may come in
    // several calls. Entity references are already replaced.
    virtual void parserFoundCharacters(OsXMLParser&, std::string_view characters) { }
    virtual void parserFoundCDATA(OsXMLParser&, OsData const& block) { }
    virtual void parserFoundComment(OsXMLParser&, std::string_view comment) { }
    virtual void parserFoundProcessingInstruction(OsXMLParser&, std::string const& target, std::string const& data) { }
    // The first fatal error; parsing stops after it. The error is of
    // OsXMLErrorDomain with user-info keys "line" and "column".
    virtual void parserParseErrorOccurred(OsXMLParser&, OsError const& error) { }
};
