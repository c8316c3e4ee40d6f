#pragma once

#include "OsValue.h"

#include <cstdint>
#include <string>

enum class OsAttributeType {
    Integer16,
    Integer32,
    Integer64,
    Double,
    Boolean,
    String,
    Date,
    BinaryData,
    // Any property-list value (dictionaries, arrays...), stored as a binary
    // property list.
    Transformable,
};
char const* OsAttributeTypeName(OsAttributeType);

// One stored attribute of an entity. Built before the model is handed to a
// coordinator; immutable afterwards.
class OsAttributeDescription {
public:
    OsAttributeDescription(std::string name, OsAttributeType type);

    static OsAttributeDescription integer16(std::string name) { return { std::move(name), OsAttributeType::Integer16 }; }
    static OsAttributeDescription integer32(std::string name) { return { std::move(name), OsAttributeType::Integer32 }; }
    static OsAttributeDescription integer64(std::string name) { return { std::move(name), OsAttributeType::Integer64 }; }
    static OsAttributeDescription doubleAttribute(std::string name) { return { std::move(name), OsAttributeType::Double }; }
    static OsAttributeDescription boolean(std::string name) { return { std::move(name), OsAttributeType::Boolean }; }
    static OsAttributeDescription string(std::string name) { return { std::move(name), OsAttributeType::String }; }
    static OsAttributeDescription date(std::string name) { return { std::move(name), OsAttributeType::Date }; }
    static OsAttributeDescription binaryData(std::string name) { return { std::move(name), OsAttributeType::BinaryData }; }
    static OsAttributeDescription transformable(std::string name) { return { std::move(name), OsAttributeType::Transformable }; }

    std::string const& name() const { return m_name; }
    OsAttributeType attributeType() const { return m_type; }
    // Optional attributes (the default) may be null when saved.
    bool isOptional() const { return m_optional; }
    // Set on newly inserted objects.
    OsValue const& defaultValue() const { return m_defaultValue; }
    bool isIndexed() const { return m_indexed; }
    // Position among the entity's attributes (set when added to an entity).
    int index() const { return m_index; }

    OsAttributeDescription& setOptional(bool optional) { m_optional = optional; return *this; }
    OsAttributeDescription& setDefaultValue(OsValue value);
    OsAttributeDescription& setIndexed(bool indexed) { m_indexed = indexed; return *this; }

    bool isNumeric() const;
    bool isInteger() const;

    // The value converted to this attribute's kind, as it is kept and stored:
    // integers and booleans from any number, doubles from any number, dates
    // from dates or numbers (seconds since the reference date). A value that
    // does not convert gives nullopt; null stays null.
    std::optional<OsValue> coerce(OsValue value) const;

private:
    friend class OsEntityDescription;
    std::string m_name;
    OsAttributeType m_type;
    bool m_optional { true };
    bool m_indexed { false };
    OsValue m_defaultValue;
    int m_index { -1 };
};
