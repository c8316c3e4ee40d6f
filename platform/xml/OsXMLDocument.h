#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"
#include "OsXMLError.h"
#include "OsXMLNode.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A whole XML document as a tree, for XPath queries and tree walks. Parsed
// under the platform's safe settings (no DTD, no external entity, no network;
// XHTML named entities resolved). Read-only; its nodes may be read from any
// thread, one at a time.
class OsXMLDocument : public OsObject {
public:
    static OsResult<std::shared_ptr<OsXMLDocument>> create(OsData const& data, std::string const& baseURL = {});
    static OsResult<std::shared_ptr<OsXMLDocument>> createWithContentsOfFile(std::string const& path);
    ~OsXMLDocument() override;

    std::optional<OsXMLNode> rootElement() const;

    // Evaluates an XPath 1.0 expression with the document as context. Node
    // results come back as nodes; evaluateXPathToStrings answers the string
    // value of each node, or the one value of a string, number or boolean
    // expression.
    OsResult<std::vector<OsXMLNode>> evaluateXPath(std::string const& expression, OsXMLNamespaces const& namespaces = {}) const;
    OsResult<std::vector<std::string>> evaluateXPathToStrings(std::string const& expression, OsXMLNamespaces const& namespaces = {}) const;

    // The libxml2 document (xmlDocPtr), for platform code.
    void* underlyingDocument() const { return m_doc; }

private:
    friend class OsXMLNode;
    OsXMLDocument() = default;
    OsResult<std::vector<OsXMLNode>> evaluate(void* contextNode, std::string const& expression, OsXMLNamespaces const& namespaces) const;
    OsResult<std::vector<std::string>> evaluateToStrings(void* contextNode, std::string const& expression, OsXMLNamespaces const& namespaces) const;
    void* m_doc { nullptr };
};
