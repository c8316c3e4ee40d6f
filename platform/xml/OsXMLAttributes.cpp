#include "OsXMLAttributes.h"

OsXMLAttribute const* OsXMLAttributes::find(std::string_view qualifiedName) const
{
    for (auto const& attribute : m_attributes) {
        if (attribute.qualifiedName == qualifiedName)
            return &attribute;
    }
    return nullptr;
}

OsXMLAttribute const* OsXMLAttributes::find(std::string_view namespaceURI, std::string_view localName) const
{
    for (auto const& attribute : m_attributes) {
        if (attribute.localName == localName && attribute.namespaceURI == namespaceURI)
            return &attribute;
    }
    return nullptr;
}

std::optional<std::string> OsXMLAttributes::value(std::string_view qualifiedName) const
{
    if (auto attribute = find(qualifiedName))
        return attribute->value;
    return std::nullopt;
}

OsDictionary OsXMLAttributes::dictionary() const
{
    OsDictionary result;
    for (auto const& attribute : m_attributes)
        result.set(attribute.qualifiedName, attribute.value);
    return result;
}
