#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"
#include "OsXMLAttributes.h"
#include "OsXMLError.h"
#include "OsXMLNodeType.h"

#include <memory>
#include <optional>
#include <string>

// A forward-only reader of an XML document, node by node, with libxml2's
// text-reader interface. The document is parsed first under the platform's
// safe settings (no DTD, no external entity, no network; XHTML named
// entities and the document's own internal entities substituted), so a
// malformed document is refused when the reader is made, and the reader
// never meets an entity reference node.
class OsXMLStreamReader : public OsObject {
public:
    // baseURL names the document in errors and base-URI look-ups.
    static OsResult<std::shared_ptr<OsXMLStreamReader>> create(OsData const& data, std::string const& baseURL = {});
    static OsResult<std::shared_ptr<OsXMLStreamReader>> createWithContentsOfFile(std::string const& path);
    ~OsXMLStreamReader() override;

    // Moves to the next node: true when positioned on one, false at the end.
    OsResult<bool> read();
    // Moves past the current node's subtree to the next node after it (its
    // next sibling, or the end of its parent).
    OsResult<bool> next();
    // From an element start, reads on to its end element (nothing to do for
    // an empty element): the reader is left on the end, so the next read()
    // gives the node after the subtree. Answers false at the end of the
    // document.
    OsResult<bool> skipSubtree();

    OsXMLNodeType nodeType() const;
    std::string localName() const;
    std::string namespaceURI() const;
    std::string prefix() const;
    std::string qualifiedName() const;
    // Text of text, CDATA, white-space, comment and processing-instruction
    // nodes, and the value of an attribute when positioned on one.
    std::string value() const;
    bool hasValue() const;
    int64_t depth() const;
    bool isEmptyElement() const;
    int64_t lineNumber() const;

    // Attributes of the current element, namespace declarations included
    // ("xmlns", "xmlns:epub", with the xmlns namespace URI), in document order.
    int64_t attributeCount() const;
    OsXMLAttributes attributes() const;
    std::optional<std::string> attribute(std::string const& qualifiedName) const;
    std::optional<std::string> attribute(std::string const& namespaceURI, std::string const& localName) const;
    // Walks the attributes as nodes (the accessors above then describe the
    // attribute); moveToElement() returns to the element.
    bool moveToFirstAttribute();
    bool moveToNextAttribute();
    bool moveToElement();

    struct Impl;

private:
    OsXMLStreamReader();
    std::unique_ptr<Impl> m_impl;
};
