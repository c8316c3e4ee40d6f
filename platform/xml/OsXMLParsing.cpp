#include "OsXMLParsingPrivate.h"

#include "OsLog.h"
#include "OsXHTMLEntities.h"

#include <libxml/entities.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/globals.h>
#include <libxml/tree.h>

#include <mutex>

namespace OsXMLParsingDetail {

thread_local int restrictedDepth = 0;
xmlExternalEntityLoader previousLoader = nullptr;

xmlParserInputPtr refusingLoader(char const* url, char const* id, xmlParserCtxtPtr ctxt)
{
    if (restrictedDepth > 0) {
        static OsLog const log("com.kestrane.Folira", "XML");
        log.info("refused to load external entity {}", url ? url : (id ? id : "(none)"));
        return nullptr;
    }
    return previousLoader ? previousLoader(url, id, ctxt) : nullptr;
}

} // namespace OsXMLParsingDetail

void OsXMLEnsureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        OsXMLParsingDetail::previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(OsXMLParsingDetail::refusingLoader);
    });
}

OsXMLRestrictedScope::OsXMLRestrictedScope()
{
    OsXMLEnsureInitialized();
    ++OsXMLParsingDetail::restrictedDepth;
}

OsXMLRestrictedScope::~OsXMLRestrictedScope()
{
    --OsXMLParsingDetail::restrictedDepth;
}

namespace OsXMLParsingDetail {

void dropError(void*, xmlErrorPtr) { }

} // namespace OsXMLParsingDetail

OsXMLQuietScope::OsXMLQuietScope()
    : m_previous(xmlStructuredError)
    , m_previousContext(xmlStructuredErrorContext)
{
    xmlSetStructuredErrorFunc(nullptr, OsXMLParsingDetail::dropError);
}

OsXMLQuietScope::~OsXMLQuietScope()
{
    xmlSetStructuredErrorFunc(m_previousContext, m_previous);
}

xmlEntityPtr OsXMLResolveEntity(xmlParserCtxtPtr ctxt, xmlChar const* name)
{
    if (!name || !ctxt || !ctxt->myDoc)
        return nullptr;
    // Entities the document declares come first. External ones are answered
    // too, so that the parser knows them as declared, but without the
    // substitution option they are never fetched: their references expand to
    // nothing.
    if (auto entity = xmlGetDocEntity(ctxt->myDoc, name))
        return entity;
    auto value = OsXHTMLEntityValue(reinterpret_cast<char const*>(name));
    if (!value)
        return nullptr;
    xmlDocPtr doc = ctxt->myDoc;
    if (!doc->extSubset && !xmlNewDtd(doc, reinterpret_cast<xmlChar const*>("html"), nullptr, nullptr))
        return nullptr;
    std::string content(*value);
    return xmlAddDtdEntity(doc, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr, OsXMLChars(content));
}

namespace OsXMLParsingDetail {

xmlEntityPtr getEntityOfContext(void* ctx, xmlChar const* name)
{
    return OsXMLResolveEntity(static_cast<xmlParserCtxtPtr>(ctx), name);
}

} // namespace OsXMLParsingDetail

void OsXMLDeclareEntity(xmlParserCtxtPtr ctxt, xmlChar const* name, int type, xmlChar const* publicId, xmlChar const* systemId, xmlChar* content)
{
    if (type == XML_EXTERNAL_PARAMETER_ENTITY) {
        static OsLog const log("com.kestrane.Folira", "XML");
        log.info("refused the external parameter entity {}", OsXMLString(name));
        static xmlChar empty[] = "";
        xmlSAX2EntityDecl(ctxt, name, XML_INTERNAL_PARAMETER_ENTITY, nullptr, nullptr, empty);
        return;
    }
    xmlSAX2EntityDecl(ctxt, name, type, publicId, systemId, content);
}

namespace OsXMLParsingDetail {

void declareEntityOfContext(void* ctx, xmlChar const* name, int type, xmlChar const* publicId, xmlChar const* systemId, xmlChar* content)
{
    OsXMLDeclareEntity(static_cast<xmlParserCtxtPtr>(ctx), name, type, publicId, systemId, content);
}

void ignoreExternalSubset(void*, xmlChar const*, xmlChar const*, xmlChar const*) { }

xmlParserInputPtr refuseResolveEntity(void*, xmlChar const*, xmlChar const*)
{
    return nullptr;
}

} // namespace OsXMLParsingDetail

void OsXMLConfigureContext(xmlParserCtxtPtr ctxt, int extraOptions)
{
    xmlCtxtUseOptions(ctxt, OsXMLSafeParseOptions | extraOptions);
    // Internal entities (declared in the document or from the XHTML table)
    // are substituted in text and attribute values; external ones are not
    // loaded because no option asks for it and the loader refuses anyway.
    ctxt->replaceEntities = 1;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    if (ctxt->sax) {
        ctxt->sax->externalSubset = OsXMLParsingDetail::ignoreExternalSubset;
        ctxt->sax->resolveEntity = OsXMLParsingDetail::refuseResolveEntity;
        ctxt->sax->reference = nullptr;
        if (ctxt->userData == ctxt) {
            ctxt->sax->getEntity = OsXMLParsingDetail::getEntityOfContext;
            ctxt->sax->entityDecl = OsXMLParsingDetail::declareEntityOfContext;
        }
    }
}

OsError OsXMLErrorMake(int64_t code, std::string const& message, int64_t line, int64_t column)
{
    OsError error(OsXMLErrorDomain, code, message);
    error.userInfo().set("line", line);
    error.userInfo().set("column", column);
    return error;
}

OsError OsXMLErrorFromLibxml(xmlError const& e)
{
    std::string message = e.message ? e.message : "malformed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return OsXMLErrorMake(e.code ? e.code : XML_ERR_INTERNAL_ERROR, message, e.line, e.int2);
}

OsError OsXMLErrorFromContext(xmlParserCtxtPtr ctxt)
{
    if (ctxt && ctxt->lastError.code != XML_ERR_OK)
        return OsXMLErrorFromLibxml(ctxt->lastError);
    return OsXMLErrorMake(XML_ERR_INTERNAL_ERROR, "the XML document could not be parsed");
}

namespace OsXMLParsingDetail {

struct TreeParseState {
    std::optional<OsError> firstFatalError;
};

void recordTreeError(void* ctx, xmlErrorPtr error)
{
    auto ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (!error || error->level != XML_ERR_FATAL || !ctxt || !ctxt->_private)
        return;
    auto state = static_cast<TreeParseState*>(ctxt->_private);
    if (!state->firstFatalError)
        state->firstFatalError = OsXMLErrorFromLibxml(*error);
}

} // namespace OsXMLParsingDetail

OsResult<xmlDocPtr> OsXMLParseTree(char const* bytes, size_t size, std::string const& baseURL)
{
    if (size == 0)
        return OsXMLErrorMake(int64_t(OsXMLError::EmptyDocument), "the XML document is empty", 1, 1);
    if (size > size_t(INT32_MAX))
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "the XML document is too large");
    OsXMLRestrictedScope restricted;
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes, int(size));
    if (!ctxt)
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "cannot create an XML parser");
    OsXMLParsingDetail::TreeParseState state;
    ctxt->_private = &state;
    OsXMLConfigureContext(ctxt);
    ctxt->sax->serror = OsXMLParsingDetail::recordTreeError;
    if (!baseURL.empty() && ctxt->input && !ctxt->input->filename)
        ctxt->input->filename = reinterpret_cast<char*>(xmlStrdup(OsXMLChars(baseURL)));
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    bool wellFormed = ctxt->wellFormed && doc;
    OsError error = state.firstFatalError ? *state.firstFatalError : OsXMLErrorFromContext(ctxt);
    ctxt->_private = nullptr;
    xmlFreeParserCtxt(ctxt);
    if (!wellFormed) {
        if (doc)
            xmlFreeDoc(doc);
        return error;
    }
    return doc;
}
