#pragma once

#include "OsArchiveClassRegistry.h"
#include "OsArchiveValue.h"
#include "OsCodingError.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// The reading side of keyed archives, as an archivable object sees it in
// initWithCoder. A key that is absent reads as 0, false or nothing; a value
// of the wrong kind, a broken archive or an object of a class that the
// reader did not allow is an OsError of OsCodingErrorDomain naming the key
// path. Every object read names the classes it may be: the built-in value
// classes count only when named too, and contents of arrays and
// dictionaries are checked against the same set.
class OsArchiveDecoder {
public:
    using ClassSet = std::set<std::string, std::less<>>;

    virtual ~OsArchiveDecoder() = default;

    virtual bool containsValueForKey(std::string_view key) const = 0;
    virtual OsResult<int64_t> decodeInt64ForKey(std::string_view key) = 0;
    virtual OsResult<double> decodeDoubleForKey(std::string_view key) = 0;
    virtual OsResult<bool> decodeBoolForKey(std::string_view key) = 0;
    virtual OsResult<OsArchiveValue> decodeObjectOfClassesForKey(ClassSet const& allowedClassNames, std::string_view key) = 0;

    OsResult<std::optional<std::string>> decodeStringForKey(std::string_view key)
    {
        auto value = TRY(decodeObjectOfClassesForKey({ OsArchiveStringClassName }, key));
        if (auto text = value.ifString())
            return std::optional<std::string>(*text);
        return std::optional<std::string>();
    }
    OsResult<std::optional<OsData>> decodeDataForKey(std::string_view key)
    {
        auto value = TRY(decodeObjectOfClassesForKey({ OsArchiveDataClassName }, key));
        if (auto data = value.ifData())
            return std::optional<OsData>(*data);
        return std::optional<OsData>();
    }
    OsResult<std::optional<OsDate>> decodeDateForKey(std::string_view key)
    {
        auto value = TRY(decodeObjectOfClassesForKey({ OsArchiveDateClassName }, key));
        if (auto date = value.ifDate())
            return std::optional<OsDate>(*date);
        return std::optional<OsDate>();
    }
    OsResult<std::optional<OsURL>> decodeURLForKey(std::string_view key)
    {
        auto value = TRY(decodeObjectOfClassesForKey({ OsArchiveURLClassName }, key));
        if (auto url = value.ifURL())
            return std::optional<OsURL>(*url);
        return std::optional<OsURL>();
    }
    // An array whose elements are of the given classes.
    OsResult<std::optional<OsArchiveValue::Array>> decodeArrayOfObjectsOfClassesForKey(ClassSet elementClassNames, std::string_view key)
    {
        elementClassNames.insert(OsArchiveArrayClassName);
        auto value = TRY(decodeObjectOfClassesForKey(elementClassNames, key));
        if (auto array = value.ifArray())
            return std::optional<OsArchiveValue::Array>(*array);
        if (value.isNil())
            return std::optional<OsArchiveValue::Array>();
        return mismatch(key, "array", value);
    }
    // A dictionary with string keys whose values are of the given classes.
    OsResult<std::optional<OsArchiveValue::Dictionary>> decodeDictionaryOfObjectsOfClassesForKey(ClassSet valueClassNames,
        std::string_view key)
    {
        valueClassNames.insert(OsArchiveDictionaryClassName);
        valueClassNames.insert(OsArchiveStringClassName);
        auto value = TRY(decodeObjectOfClassesForKey(valueClassNames, key));
        if (auto dictionary = value.ifDictionary())
            return std::optional<OsArchiveValue::Dictionary>(*dictionary);
        if (value.isNil())
            return std::optional<OsArchiveValue::Dictionary>();
        return mismatch(key, "dictionary", value);
    }
    // An object of the class (or a registered subclass) as its C++ type;
    // null for nil.
    template<class T> OsResult<std::shared_ptr<T>> decodeObjectOfClassForKey(std::string const& className, std::string_view key)
    {
        auto value = TRY(decodeObjectOfClassesForKey({ className }, key));
        if (value.isNil())
            return std::shared_ptr<T>();
        if (auto object = value.template objectAs<T>())
            return object;
        return mismatch(key, "object of class " + className, value);
    }

    // The key path of the object being read ("root.items[2]").
    virtual OsCodingPath const& codingPath() const = 0;

    bool requiresSecureCoding() const { return true; }

protected:
    OsError mismatch(std::string_view key, std::string const& expected, OsArchiveValue const& found) const
    {
        auto path = codingPath();
        path.push_back(OsCodingKey::key(key));
        return OsCodingMakeError(OsCodingError::typeMismatch, path,
            "expected " + expected + ", found " + OsArchiveValue::kindName(found.kind()));
    }
};
