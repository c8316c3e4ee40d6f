#pragma once

#include "OsResult.h"
#include "OsXMLAttributes.h"
#include "OsXMLNodeType.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsXMLDocument;

// Namespace prefixes for XPath expressions: prefix to namespace URI.
using OsXMLNamespaces = std::map<std::string, std::string>;

// A node of an OsXMLDocument's tree. A node keeps its document alive; it is
// a cheap value to copy. Nodes are read-only.
class OsXMLNode {
public:
    OsXMLNode() = default;

    bool isValid() const { return m_node != nullptr; }
    OsXMLNodeType type() const;
    std::string localName() const;
    std::string namespaceURI() const;
    std::string prefix() const;
    std::string qualifiedName() const;
    // The text of the node and everything below it.
    std::string textContent() const;
    int64_t lineNumber() const;

    // Element attributes (namespace declarations excluded), in document order.
    OsXMLAttributes attributes() const;
    std::optional<std::string> attribute(std::string const& qualifiedName) const;
    std::optional<std::string> attribute(std::string const& namespaceURI, std::string const& localName) const;

    std::optional<OsXMLNode> parent() const;
    std::vector<OsXMLNode> children() const;
    // Element children, optionally only those with a local name (and namespace).
    std::vector<OsXMLNode> childElements(std::string const& localName = {}, std::optional<std::string> const& namespaceURI = {}) const;
    std::optional<OsXMLNode> firstChildElement(std::string const& localName = {}, std::optional<std::string> const& namespaceURI = {}) const;
    std::optional<OsXMLNode> nextSiblingElement(std::string const& localName = {}, std::optional<std::string> const& namespaceURI = {}) const;

    // XPath with this node as the context node.
    OsResult<std::vector<OsXMLNode>> evaluateXPath(std::string const& expression, OsXMLNamespaces const& namespaces = {}) const;
    OsResult<std::vector<std::string>> evaluateXPathToStrings(std::string const& expression, OsXMLNamespaces const& namespaces = {}) const;

    // The libxml2 node (xmlNodePtr), for platform code that works on the tree
    // directly; valid while the document lives.
    void* underlyingNode() const { return m_node; }

    bool operator==(OsXMLNode const& other) const { return m_node == other.m_node; }

private:
    friend class OsXMLDocument;
    OsXMLNode(std::shared_ptr<OsXMLDocument const> document, void* node) : m_document(std::move(document)), m_node(node) { }
    OsXMLNode wrap(void* node) const { return OsXMLNode(m_document, node); }

    std::shared_ptr<OsXMLDocument const> m_document;
    void* m_node { nullptr };
};
