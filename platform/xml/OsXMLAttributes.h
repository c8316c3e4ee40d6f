#pragma once

#include "OsValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One attribute of an element as the XML parsers report it.
struct OsXMLAttribute {
    std::string qualifiedName;  // as written: "epub:type", "xml:lang", "href"
    std::string localName;      // "type", "lang", "href"
    std::string prefix;         // "epub", "xml", "" when unprefixed
    std::string namespaceURI;   // empty for an attribute without namespace
    std::string value;          // entities substituted, UTF-8
    bool operator==(OsXMLAttribute const&) const = default;
};

// The attributes of one element, in document order, looked up by qualified
// name (as written) or by namespace and local name.
class OsXMLAttributes {
public:
    OsXMLAttributes() = default;
    explicit OsXMLAttributes(std::vector<OsXMLAttribute> attributes) : m_attributes(std::move(attributes)) { }

    size_t size() const { return m_attributes.size(); }
    bool empty() const { return m_attributes.empty(); }
    std::vector<OsXMLAttribute> const& list() const { return m_attributes; }
    auto begin() const { return m_attributes.begin(); }
    auto end() const { return m_attributes.end(); }

    // By qualified name as written ("epub:type").
    OsXMLAttribute const* find(std::string_view qualifiedName) const;
    // By namespace URI (empty for none) and local name.
    OsXMLAttribute const* find(std::string_view namespaceURI, std::string_view localName) const;
    std::optional<std::string> value(std::string_view qualifiedName) const;
    bool contains(std::string_view qualifiedName) const { return find(qualifiedName) != nullptr; }

    // Qualified name to value, in document order (a repeated qualified name
    // keeps its last value).
    OsDictionary dictionary() const;

    void append(OsXMLAttribute attribute) { m_attributes.push_back(std::move(attribute)); }
    bool operator==(OsXMLAttributes const&) const = default;

private:
    std::vector<OsXMLAttribute> m_attributes;
};
