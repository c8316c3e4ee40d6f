#pragma once

// Shared by the .cpp files of the XML area only: the settings under which
// every document is parsed. Nothing outside the document itself is ever read:
// no DTD is loaded, external entities are never fetched (the process-wide
// entity loader refuses everything while one of our parses runs on the
// thread), network access is off, and internal entity expansion stays under
// libxml2's default amplification limits (no XML_PARSE_HUGE). XHTML named
// entities resolve from the built-in table instead of the XHTML DTD.

#include "OsError.h"
#include "OsResult.h"
#include "OsXMLError.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <string>

// The options of every parse: no network, no DTD loading, no entity
// substitution option (internal entities are substituted through
// replaceEntities, which never loads external ones), no XInclude.
inline constexpr int OsXMLSafeParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// Initialises libxml2 once and installs the refusing entity loader.
void OsXMLEnsureInitialized();

// While alive on a thread, the process-wide external entity loader refuses
// every request made on that thread. Other code of the process that uses
// libxml2 for its own purposes keeps the default loader.
class OsXMLRestrictedScope {
public:
    OsXMLRestrictedScope();
    ~OsXMLRestrictedScope();
    OsXMLRestrictedScope(OsXMLRestrictedScope const&) = delete;
    OsXMLRestrictedScope& operator=(OsXMLRestrictedScope const&) = delete;
};

// While alive, libxml2 messages raised on this thread without a parser
// context (output-buffer errors of the writer, for instance) are dropped
// instead of printed; callers report failures as OsErrors.
class OsXMLQuietScope {
public:
    OsXMLQuietScope();
    ~OsXMLQuietScope();
    OsXMLQuietScope(OsXMLQuietScope const&) = delete;
    OsXMLQuietScope& operator=(OsXMLQuietScope const&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

// Entity resolution: entities the document declares itself, then the XHTML
// table. Entities taken from the table are added to the parse document's
// external-subset slot (a DTD node that is not part of the tree), so they are
// freed with the document and libxml2's per-entity bookkeeping (loop and
// amplification checks) works on them as on declared ones.
xmlEntityPtr OsXMLResolveEntity(xmlParserCtxtPtr, xmlChar const* name);

// Prepares a parser context for a safe parse: options, entity substitution
// without outside loading, no external subset and no resolveEntity. For
// contexts whose user data is the context itself (tree parses), the
// getEntity hook is installed too.
void OsXMLConfigureContext(xmlParserCtxtPtr, int extraOptions = 0);

// Records an entity declaration of the document. A parameter entity naming
// an external file is declared empty instead: libxml2 looks such a file up on
// disk when it is referenced, before any entity loader is asked, so the
// reference must never reach it.
void OsXMLDeclareEntity(xmlParserCtxtPtr, xmlChar const* name, int type, xmlChar const* publicId, xmlChar const* systemId, xmlChar* content);

// Parses a whole document into a libxml2 tree under the safe settings (the
// XML tree of OsXMLDocument and the walk of OsXMLStreamReader). The caller
// frees the document with xmlFreeDoc. A malformed document gives its first
// fatal error.
OsResult<xmlDocPtr> OsXMLParseTree(char const* bytes, size_t size, std::string const& baseURL);

// An OsError of OsXMLErrorDomain for a libxml2 error: code, message, line and
// column (user-info keys "line" and "column").
OsError OsXMLErrorFromLibxml(xmlError const&);
OsError OsXMLErrorMake(int64_t code, std::string const& message, int64_t line = 0, int64_t column = 0);

// The first fatal error the context reported, or a generic one.
OsError OsXMLErrorFromContext(xmlParserCtxtPtr);

// libxml2 strings as std::string (null gives the empty string).
inline std::string OsXMLString(xmlChar const* s)
{
    return s ? std::string(reinterpret_cast<char const*>(s)) : std::string();
}
inline xmlChar const* OsXMLChars(std::string const& s)
{
    return reinterpret_cast<xmlChar const*>(s.c_str());
}
