#include "OsXMLNode.h"

#include "OsXMLDocument.h"
#include "OsXMLParsingPrivate.h"

#include <libxml/tree.h>

namespace OsXMLNodeDetail {

xmlNodePtr node(void* p)
{
    return static_cast<xmlNodePtr>(p);
}

bool matches(xmlNodePtr n, std::string const& localName, std::optional<std::string> const& namespaceURI)
{
    if (n->type != XML_ELEMENT_NODE)
        return false;
    if (!localName.empty() && OsXMLString(n->name) != localName)
        return false;
    if (namespaceURI && OsXMLString(n->ns ? n->ns->href : nullptr) != *namespaceURI)
        return false;
    return true;
}

} // namespace OsXMLNodeDetail

OsXMLNodeType OsXMLNode::type() const
{
    if (!m_node)
        return OsXMLNodeType::None;
    switch (OsXMLNodeDetail::node(m_node)->type) {
    case XML_ELEMENT_NODE: return OsXMLNodeType::Element;
    case XML_ATTRIBUTE_NODE: return OsXMLNodeType::Attribute;
    case XML_TEXT_NODE: return OsXMLNodeType::Text;
    case XML_CDATA_SECTION_NODE: return OsXMLNodeType::CDATA;
    case XML_ENTITY_REF_NODE: return OsXMLNodeType::EntityReference;
    case XML_ENTITY_NODE: return OsXMLNodeType::Entity;
    case XML_PI_NODE: return OsXMLNodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return OsXMLNodeType::Comment;
    case XML_DOCUMENT_NODE: return OsXMLNodeType::Document;
    case XML_DTD_NODE: return OsXMLNodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE: return OsXMLNodeType::DocumentFragment;
    case XML_NOTATION_NODE: return OsXMLNodeType::Notation;
    default: return OsXMLNodeType::None;
    }
}

std::string OsXMLNode::localName() const
{
    if (!m_node)
        return {};
    auto n = OsXMLNodeDetail::node(m_node);
    if (n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE && n->type != XML_PI_NODE)
        return {};
    return OsXMLString(n->name);
}

std::string OsXMLNode::namespaceURI() const
{
    if (!m_node)
        return {};
    auto n = OsXMLNodeDetail::node(m_node);
    if ((n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) || !n->ns)
        return {};
    return OsXMLString(n->ns->href);
}

std::string OsXMLNode::prefix() const
{
    if (!m_node)
        return {};
    auto n = OsXMLNodeDetail::node(m_node);
    if ((n->type != XML_ELEMENT_NODE && n->type != XML_ATTRIBUTE_NODE) || !n->ns)
        return {};
    return OsXMLString(n->ns->prefix);
}

std::string OsXMLNode::qualifiedName() const
{
    auto p = prefix();
    return p.empty() ? localName() : p + ":" + localName();
}

std::string OsXMLNode::textContent() const
{
    if (!m_node)
        return {};
    xmlChar* content = xmlNodeGetContent(OsXMLNodeDetail::node(m_node));
    std::string result = OsXMLString(content);
    xmlFree(content);
    return result;
}

int64_t OsXMLNode::lineNumber() const
{
    return m_node ? xmlGetLineNo(OsXMLNodeDetail::node(m_node)) : 0;
}

OsXMLAttributes OsXMLNode::attributes() const
{
    OsXMLAttributes result;
    if (!m_node || OsXMLNodeDetail::node(m_node)->type != XML_ELEMENT_NODE)
        return result;
    for (xmlAttrPtr a = OsXMLNodeDetail::node(m_node)->properties; a; a = a->next) {
        OsXMLAttribute attribute;
        attribute.localName = OsXMLString(a->name);
        attribute.prefix = a->ns ? OsXMLString(a->ns->prefix) : std::string();
        attribute.namespaceURI = a->ns ? OsXMLString(a->ns->href) : std::string();
        attribute.qualifiedName = attribute.prefix.empty() ? attribute.localName : attribute.prefix + ":" + attribute.localName;
        xmlChar* value = xmlNodeListGetString(a->doc, a->children, 1);
        attribute.value = OsXMLString(value);
        xmlFree(value);
        result.append(std::move(attribute));
    }
    return result;
}

std::optional<std::string> OsXMLNode::attribute(std::string const& qualifiedName) const
{
    auto all = attributes();
    if (auto a = all.find(qualifiedName))
        return a->value;
    return std::nullopt;
}

std::optional<std::string> OsXMLNode::attribute(std::string const& namespaceURI, std::string const& localName) const
{
    auto all = attributes();
    if (auto a = all.find(namespaceURI, localName))
        return a->value;
    return std::nullopt;
}

std::optional<OsXMLNode> OsXMLNode::parent() const
{
    if (!m_node || !OsXMLNodeDetail::node(m_node)->parent)
        return std::nullopt;
    return wrap(OsXMLNodeDetail::node(m_node)->parent);
}

std::vector<OsXMLNode> OsXMLNode::children() const
{
    std::vector<OsXMLNode> result;
    if (!m_node || OsXMLNodeDetail::node(m_node)->type == XML_ATTRIBUTE_NODE)
        return result;
    for (xmlNodePtr c = OsXMLNodeDetail::node(m_node)->children; c; c = c->next)
        result.push_back(wrap(c));
    return result;
}

std::vector<OsXMLNode> OsXMLNode::childElements(std::string const& localName, std::optional<std::string> const& namespaceURI) const
{
    std::vector<OsXMLNode> result;
    if (!m_node || OsXMLNodeDetail::node(m_node)->type == XML_ATTRIBUTE_NODE)
        return result;
    for (xmlNodePtr c = OsXMLNodeDetail::node(m_node)->children; c; c = c->next) {
        if (OsXMLNodeDetail::matches(c, localName, namespaceURI))
            result.push_back(wrap(c));
    }
    return result;
}

std::optional<OsXMLNode> OsXMLNode::firstChildElement(std::string const& localName, std::optional<std::string> const& namespaceURI) const
{
    if (!m_node || OsXMLNodeDetail::node(m_node)->type == XML_ATTRIBUTE_NODE)
        return std::nullopt;
    for (xmlNodePtr c = OsXMLNodeDetail::node(m_node)->children; c; c = c->next) {
        if (OsXMLNodeDetail::matches(c, localName, namespaceURI))
            return wrap(c);
    }
    return std::nullopt;
}

std::optional<OsXMLNode> OsXMLNode::nextSiblingElement(std::string const& localName, std::optional<std::string> const& namespaceURI) const
{
    if (!m_node)
        return std::nullopt;
    for (xmlNodePtr c = OsXMLNodeDetail::node(m_node)->next; c; c = c->next) {
        if (OsXMLNodeDetail::matches(c, localName, namespaceURI))
            return wrap(c);
    }
    return std::nullopt;
}

OsResult<std::vector<OsXMLNode>> OsXMLNode::evaluateXPath(std::string const& expression, OsXMLNamespaces const& namespaces) const
{
    if (!m_document)
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "the node has no document");
    return m_document->evaluate(m_node, expression, namespaces);
}

OsResult<std::vector<std::string>> OsXMLNode::evaluateXPathToStrings(std::string const& expression, OsXMLNamespaces const& namespaces) const
{
    if (!m_document)
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "the node has no document");
    return m_document->evaluateToStrings(m_node, expression, namespaces);
}
