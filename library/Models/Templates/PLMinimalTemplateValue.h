#pragma once

#include "OsValue.h"

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class PLMinimalTemplateObject;

// What templates are evaluated against: a plain value (string, number, date,
// property-list array or dictionary, the null object), an object with named
// properties, or an array or dictionary whose members may themselves be
// objects. A value that is not there at all ("no value") is an empty
// std::optional<PLMinimalTemplateValue>; the null object is a present value.
class PLMinimalTemplateValue {
public:
    using Array = std::vector<PLMinimalTemplateValue>;
    // Keeps the order in which entries were given; a range walks it in that order.
    using Dictionary = std::vector<std::pair<std::string, PLMinimalTemplateValue>>;

    PLMinimalTemplateValue() = default; // the null object
    PLMinimalTemplateValue(OsValue value) : m_storage(std::move(value)) { }
    template<class T>
        requires(std::constructible_from<OsValue, T &&> && !std::same_as<std::decay_t<T>, OsValue>
            && !std::same_as<std::decay_t<T>, PLMinimalTemplateValue>)
    PLMinimalTemplateValue(T&& value) : m_storage(OsValue(std::forward<T>(value)))
    {
    }
    PLMinimalTemplateValue(std::shared_ptr<PLMinimalTemplateObject const> object);
    template<std::derived_from<PLMinimalTemplateObject> T>
    PLMinimalTemplateValue(std::shared_ptr<T> object)
        : PLMinimalTemplateValue(std::shared_ptr<PLMinimalTemplateObject const>(std::move(object)))
    {
    }
    PLMinimalTemplateValue(Array array);
    PLMinimalTemplateValue(Dictionary dictionary);

    OsValue const* ifPlainValue() const { return std::get_if<OsValue>(&m_storage); }
    PLMinimalTemplateObject const* ifObject() const;
    Array const* ifArray() const;
    Dictionary const* ifDictionary() const;

    // What a field tag prints: a string as itself, a number in its usual
    // decimal form, an object its own description, collections in the
    // platform's traditional property-list description.
    std::string description() const;

    // A value's truth in a conditional: a string when not empty, a number its
    // boolean value, the null object false, anything else true.
    bool isTrue() const;

    // The key-value look-up of a dot-separated path: dictionary entries,
    // object properties, the property applied to every element of an array,
    // and the collection operators "@count", "@sum", "@avg", "@min" and
    // "@max". A missing value answers nothing.
    std::optional<PLMinimalTemplateValue> valueForKeyPath(std::string_view keyPath) const;
    std::optional<PLMinimalTemplateValue> valueForKey(std::string_view key) const;

private:
    std::variant<OsValue, std::shared_ptr<PLMinimalTemplateObject const>, std::shared_ptr<Array const>,
        std::shared_ptr<Dictionary const>>
        m_storage;
};
