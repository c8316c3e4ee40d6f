#include "PLMinimalTemplateValue.h"

#include "PLMinimalTemplateObject.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace PLMinimalTemplateValueDetail {

std::string numberDescription(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Strings inside collection descriptions are quoted unless they are plain words.
std::string quotedIfNeeded(std::string const& text)
{
    bool plain = !text.empty();
    for (unsigned char c : text) {
        if (!(std::isalnum(c) || c == '_' || c == '.' || c == '$' || c == '/' || c == ':' || c >= 0x80)) {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string indentation(int level) { return std::string(size_t(level) * 4, ' '); }

std::string describe(PLMinimalTemplateValue const&, int level, bool nested);

std::string describePlain(OsValue const& value, int level, bool nested)
{
    switch (value.kind()) {
    case OsValue::Kind::Null:
        return "<null>";
    case OsValue::Kind::Bool:
        return value.boolValue() ? "1" : "0";
    case OsValue::Kind::Integer:
        return value.isUnsignedInteger() ? std::to_string(value.unsignedValue()) : std::to_string(value.integerValue());
    case OsValue::Kind::Real:
        return numberDescription(value.realValue());
    case OsValue::Kind::String:
        return nested ? quotedIfNeeded(*value.ifString()) : *value.ifString();
    case OsValue::Kind::Date: {
        // "2001-01-01 00:00:00 +0000"
        std::string text = value.dateValue().iso8601();
        if (text.size() == 20) {
            text[10] = ' ';
            text.pop_back();
            text += " +0000";
        }
        return text;
    }
    case OsValue::Kind::Data: {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text = "<";
        auto const& bytes = value.dataValue();
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (i && i % 4 == 0)
                text += ' ';
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 0xf];
        }
        return text + ">";
    }
    case OsValue::Kind::UID:
        return "{value = " + std::to_string(value.ifUID()->value) + "}";
    case OsValue::Kind::Array: {
        PLMinimalTemplateValue::Array elements;
        for (auto const& element : value.arrayValue())
            elements.emplace_back(element);
        return describe(PLMinimalTemplateValue(std::move(elements)), level, nested);
    }
    case OsValue::Kind::Dictionary: {
        PLMinimalTemplateValue::Dictionary entries;
        for (auto const& [key, element] : value.dictionaryValue())
            entries.emplace_back(key, element);
        return describe(PLMinimalTemplateValue(std::move(entries)), level, nested);
    }
    }
    return {};
}

std::string describe(PLMinimalTemplateValue const& value, int level, bool nested)
{
    if (auto const* plain = value.ifPlainValue())
        return describePlain(*plain, level, nested);
    if (auto const* object = value.ifObject())
        return object->templateDescription();
    if (auto const* array = value.ifArray()) {
        if (array->empty())
            return "(\n" + indentation(level) + ")";
        std::string text = "(\n";
        for (size_t i = 0; i < array->size(); ++i) {
            text += indentation(level + 1) + describe((*array)[i], level + 1, true);
            text += i + 1 < array->size() ? ",\n" : "\n";
        }
        return text + indentation(level) + ")";
    }
    auto const& dictionary = *value.ifDictionary();
    std::string text = "{\n";
    for (auto const& [key, element] : dictionary)
        text += indentation(level + 1) + quotedIfNeeded(key) + " = " + describe(element, level + 1, true) + ";\n";
    return text + indentation(level) + "}";
}

// The elements of anything a collection operator can work on.
std::optional<PLMinimalTemplateValue::Array> elementsOf(PLMinimalTemplateValue const& value)
{
    if (auto const* plain = value.ifPlainValue()) {
        if (auto const* array = plain->ifArray()) {
            PLMinimalTemplateValue::Array elements;
            elements.reserve(array->size());
            for (auto const& element : *array)
                elements.emplace_back(element);
            return elements;
        }
        return std::nullopt;
    }
    if (auto const* array = value.ifArray())
        return *array;
    if (auto const* object = value.ifObject())
        return object->templateElements();
    return std::nullopt;
}

std::optional<size_t> countOf(PLMinimalTemplateValue const& value)
{
    if (auto const* plain = value.ifPlainValue()) {
        if (plain->isArray() || plain->isDictionary())
            return plain->count();
        return std::nullopt;
    }
    if (auto const* dictionary = value.ifDictionary())
        return dictionary->size();
    if (auto elements = elementsOf(value))
        return elements->size();
    return std::nullopt;
}

std::optional<PLMinimalTemplateValue> applyOperator(PLMinimalTemplateValue const& receiver, std::string_view name,
    std::string_view rightPath)
{
    if (name == "@count") {
        if (auto count = countOf(receiver))
            return PLMinimalTemplateValue(int64_t(*count));
        return std::nullopt;
    }
    auto elements = elementsOf(receiver);
    if (!elements)
        return std::nullopt;
    std::vector<PLMinimalTemplateValue> operands;
    for (auto const& element : *elements) {
        auto operand = rightPath.empty() ? std::optional(element) : element.valueForKeyPath(rightPath);
        if (!operand)
            continue;
        auto const* plain = operand->ifPlainValue();
        if (plain && plain->isNull())
            continue;
        operands.push_back(std::move(*operand));
    }
    if (name == "@sum" || name == "@avg") {
        bool allIntegers = true;
        int64_t integerSum = 0;
        double realSum = 0;
        for (auto const& operand : operands) {
            auto const* plain = operand.ifPlainValue();
            if (!plain || !(plain->isNumber() || plain->isString()))
                continue;
            double number = plain->isString() ? std::strtod(plain->ifString()->c_str(), nullptr) : plain->realValue();
            if (!plain->isInteger() || plain->isUnsignedInteger()
                || __builtin_add_overflow(integerSum, plain->integerValue(), &integerSum))
                allIntegers = false;
            realSum += number;
        }
        if (name == "@sum")
            return allIntegers ? PLMinimalTemplateValue(integerSum) : PLMinimalTemplateValue(realSum);
        if (operands.empty())
            return PLMinimalTemplateValue(0);
        double average = realSum / double(operands.size());
        if (std::trunc(average) == average && std::fabs(average) < 9e15)
            return PLMinimalTemplateValue(int64_t(average));
        return PLMinimalTemplateValue(average);
    }
    if (name == "@min" || name == "@max") {
        std::optional<PLMinimalTemplateValue> best;
        for (auto const& operand : operands) {
            auto const* plain = operand.ifPlainValue();
            if (!plain || !(plain->isNumber() || plain->isString() || plain->isDate()))
                continue;
            if (!best) {
                best = operand;
                continue;
            }
            auto const& current = *best->ifPlainValue();
            bool less;
            if (plain->isNumber() && current.isNumber())
                less = plain->realValue() < current.realValue();
            else if (plain->isString() && current.isString())
                less = *plain->ifString() < *current.ifString();
            else if (plain->isDate() && current.isDate())
                less = plain->dateValue() < current.dateValue();
            else
                continue;
            if ((name == "@min") == less)
                best = operand;
        }
        return best;
    }
    return std::nullopt;
}

} // namespace PLMinimalTemplateValueDetail

PLMinimalTemplateValue::PLMinimalTemplateValue(std::shared_ptr<PLMinimalTemplateObject const> object)
{
    if (object)
        m_storage = std::move(object);
}

PLMinimalTemplateValue::PLMinimalTemplateValue(Array array) : m_storage(std::make_shared<Array const>(std::move(array))) { }

PLMinimalTemplateValue::PLMinimalTemplateValue(Dictionary dictionary)
    : m_storage(std::make_shared<Dictionary const>(std::move(dictionary)))
{
}

PLMinimalTemplateObject const* PLMinimalTemplateValue::ifObject() const
{
    auto const* object = std::get_if<std::shared_ptr<PLMinimalTemplateObject const>>(&m_storage);
    return object ? object->get() : nullptr;
}

PLMinimalTemplateValue::Array const* PLMinimalTemplateValue::ifArray() const
{
    auto const* array = std::get_if<std::shared_ptr<Array const>>(&m_storage);
    return array ? array->get() : nullptr;
}

PLMinimalTemplateValue::Dictionary const* PLMinimalTemplateValue::ifDictionary() const
{
    auto const* dictionary = std::get_if<std::shared_ptr<Dictionary const>>(&m_storage);
    return dictionary ? dictionary->get() : nullptr;
}

std::string PLMinimalTemplateValue::description() const
{
    return PLMinimalTemplateValueDetail::describe(*this, 0, false);
}

bool PLMinimalTemplateValue::isTrue() const
{
    auto const* plain = ifPlainValue();
    if (!plain)
        return true;
    if (plain->isNull())
        return false;
    if (plain->isString())
        return !plain->ifString()->empty();
    if (plain->isNumber())
        return plain->boolValue();
    return true;
}

std::optional<PLMinimalTemplateValue> PLMinimalTemplateValue::valueForKey(std::string_view key) const
{
    if (key.starts_with('@')) {
        // On a dictionary "@name" reads the dictionary's own property, of
        // which templates only have a count.
        if (key == "@count")
            return PLMinimalTemplateValueDetail::applyOperator(*this, key, {});
        return std::nullopt;
    }
    if (auto const* plain = ifPlainValue()) {
        if (auto const* dictionary = plain->ifDictionary()) {
            if (auto const* found = dictionary->find(key))
                return PLMinimalTemplateValue(*found);
            return std::nullopt;
        }
    } else if (auto const* dictionary = ifDictionary()) {
        for (auto const& [entryKey, entry] : *dictionary) {
            if (entryKey == key)
                return entry;
        }
        return std::nullopt;
    } else if (auto const* object = ifObject()) {
        if (auto found = object->templateValueForKey(std::string(key)))
            return found;
        if (!object->templateElements())
            return std::nullopt;
    }
    // A property of an array is that property of each element, with the null
    // object standing in where an element has none.
    if (auto elements = PLMinimalTemplateValueDetail::elementsOf(*this)) {
        Array values;
        values.reserve(elements->size());
        for (auto const& element : *elements)
            values.push_back(element.valueForKey(key).value_or(PLMinimalTemplateValue()));
        return PLMinimalTemplateValue(std::move(values));
    }
    return std::nullopt;
}

std::optional<PLMinimalTemplateValue> PLMinimalTemplateValue::valueForKeyPath(std::string_view keyPath) const
{
    auto dot = keyPath.find('.');
    std::string_view first = keyPath.substr(0, dot);
    std::string_view rest = dot == std::string_view::npos ? std::string_view() : keyPath.substr(dot + 1);
    if (first.starts_with('@') && first != "@count" && PLMinimalTemplateValueDetail::elementsOf(*this))
        return PLMinimalTemplateValueDetail::applyOperator(*this, first, rest);
    if (first == "@count" && !ifDictionary() && !(ifPlainValue() && ifPlainValue()->isDictionary()))
        return PLMinimalTemplateValueDetail::applyOperator(*this, first, {});
    auto value = valueForKey(first);
    if (!value || dot == std::string_view::npos)
        return value;
    return value->valueForKeyPath(rest);
}
