#include "OsXMLDocument.h"

#include "OsAtomicFile.h"
#include "OsXMLParsingPrivate.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

OsXMLDocument::~OsXMLDocument()
{
    if (m_doc)
        xmlFreeDoc(static_cast<xmlDocPtr>(m_doc));
}

OsResult<std::shared_ptr<OsXMLDocument>> OsXMLDocument::create(OsData const& data, std::string const& baseURL)
{
    auto doc = TRY(OsXMLParseTree(reinterpret_cast<char const*>(data.data()), data.size(), baseURL));
    auto document = std::shared_ptr<OsXMLDocument>(new OsXMLDocument);
    document->m_doc = doc;
    return document;
}

OsResult<std::shared_ptr<OsXMLDocument>> OsXMLDocument::createWithContentsOfFile(std::string const& path)
{
    auto data = TRY(OsReadFile(path));
    return create(data, path);
}

std::optional<OsXMLNode> OsXMLDocument::rootElement() const
{
    xmlNodePtr root = xmlDocGetRootElement(static_cast<xmlDocPtr>(m_doc));
    if (!root)
        return std::nullopt;
    return OsXMLNode(std::static_pointer_cast<OsXMLDocument const>(shared_from_this()), root);
}

OsResult<std::vector<OsXMLNode>> OsXMLDocument::evaluateXPath(std::string const& expression, OsXMLNamespaces const& namespaces) const
{
    return evaluate(m_doc, expression, namespaces);
}

OsResult<std::vector<std::string>> OsXMLDocument::evaluateXPathToStrings(std::string const& expression, OsXMLNamespaces const& namespaces) const
{
    return evaluateToStrings(m_doc, expression, namespaces);
}

namespace OsXMLDocumentDetail {

// An evaluated XPath expression; frees its context and result.
struct Evaluation {
    xmlXPathContextPtr context { nullptr };
    xmlXPathObjectPtr result { nullptr };
    ~Evaluation()
    {
        if (result)
            xmlXPathFreeObject(result);
        if (context)
            xmlXPathFreeContext(context);
    }
};

struct XPathErrorState {
    std::optional<OsError> error;
};

void recordXPathError(void* data, xmlErrorPtr error)
{
    auto state = static_cast<XPathErrorState*>(data);
    if (error && !state->error)
        state->error = OsXMLErrorFromLibxml(*error);
}

OsStatus evaluate(Evaluation& evaluation, xmlDocPtr doc, xmlNodePtr contextNode, std::string const& expression,
    OsXMLNamespaces const& namespaces)
{
    evaluation.context = xmlXPathNewContext(doc);
    if (!evaluation.context)
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "cannot create an XPath context");
    XPathErrorState errors;
    evaluation.context->error = recordXPathError;
    evaluation.context->userData = &errors;
    evaluation.context->node = contextNode;
    for (auto const& [prefix, uri] : namespaces) {
        if (xmlXPathRegisterNs(evaluation.context, OsXMLChars(prefix), OsXMLChars(uri)) != 0)
            return OsXMLErrorMake(int64_t(OsXMLError::XPathInvalidExpression), "cannot register the XPath prefix " + prefix);
    }
    evaluation.result = xmlXPathEvalExpression(OsXMLChars(expression), evaluation.context);
    evaluation.context->error = nullptr;
    evaluation.context->userData = nullptr;
    if (!evaluation.result) {
        if (errors.error)
            return *errors.error;
        return OsXMLErrorMake(int64_t(OsXMLError::XPathInvalidExpression), "invalid XPath expression: " + expression);
    }
    return {};
}

} // namespace OsXMLDocumentDetail

OsResult<std::vector<OsXMLNode>> OsXMLDocument::evaluate(void* contextNode, std::string const& expression,
    OsXMLNamespaces const& namespaces) const
{
    OsXMLDocumentDetail::Evaluation evaluation;
    TRY(OsXMLDocumentDetail::evaluate(evaluation, static_cast<xmlDocPtr>(m_doc), static_cast<xmlNodePtr>(contextNode),
        expression, namespaces));
    std::vector<OsXMLNode> nodes;
    if (evaluation.result->type != XPATH_NODESET)
        return OsXMLErrorMake(int64_t(OsXMLError::XPathInvalidExpression), "the XPath expression does not select nodes: " + expression);
    xmlNodeSetPtr set = evaluation.result->nodesetval;
    auto self = std::static_pointer_cast<OsXMLDocument const>(shared_from_this());
    for (int i = 0; set && i < set->nodeNr; ++i) {
        // Namespace nodes of a result are copies owned by the result; they
        // cannot outlive it, so they are left out.
        if (set->nodeTab[i]->type == XML_NAMESPACE_DECL)
            continue;
        nodes.push_back(OsXMLNode(self, set->nodeTab[i]));
    }
    return nodes;
}

OsResult<std::vector<std::string>> OsXMLDocument::evaluateToStrings(void* contextNode, std::string const& expression,
    OsXMLNamespaces const& namespaces) const
{
    OsXMLDocumentDetail::Evaluation evaluation;
    TRY(OsXMLDocumentDetail::evaluate(evaluation, static_cast<xmlDocPtr>(m_doc), static_cast<xmlNodePtr>(contextNode),
        expression, namespaces));
    std::vector<std::string> strings;
    if (evaluation.result->type == XPATH_NODESET) {
        xmlNodeSetPtr set = evaluation.result->nodesetval;
        for (int i = 0; set && i < set->nodeNr; ++i) {
            xmlChar* value = xmlXPathCastNodeToString(set->nodeTab[i]);
            strings.push_back(OsXMLString(value));
            xmlFree(value);
        }
        return strings;
    }
    xmlChar* value = xmlXPathCastToString(evaluation.result);
    strings.push_back(OsXMLString(value));
    xmlFree(value);
    return strings;
}
