#include "OsCodedForm.h"

namespace OsCodedFormDetail {

bool containsKind(OsValue const& value, bool (*matches)(OsValue const&))
{
    if (matches(value))
        return true;
    if (auto array = value.ifArray()) {
        for (auto const& element : *array) {
            if (containsKind(element, matches))
                return true;
        }
    } else if (auto dictionary = value.ifDictionary()) {
        for (auto const& entry : *dictionary) {
            if (containsKind(entry.second, matches))
                return true;
        }
    }
    return false;
}

OsValue mapLeaves(OsValue const& value, bool (*matches)(OsValue const&), OsValue const& replacement)
{
    if (matches(value))
        return replacement;
    if (auto array = value.ifArray()) {
        OsArray mapped;
        mapped.reserve(array->size());
        for (auto const& element : *array)
            mapped.push_back(mapLeaves(element, matches, replacement));
        return mapped;
    }
    if (auto dictionary = value.ifDictionary()) {
        OsDictionary mapped;
        for (auto const& entry : *dictionary)
            mapped.set(entry.first, mapLeaves(entry.second, matches, replacement));
        return mapped;
    }
    return value;
}

bool isNull(OsValue const& value)
{
    return value.isNull();
}

bool isNullMarker(OsValue const& value)
{
    auto text = value.ifString();
    return text && *text == OsCodingPropertyListNullMarker;
}

} // namespace OsCodedFormDetail

// Both walks copy only when there is something to replace, so the common
// case (no nulls) costs one read-only pass.
OsValue OsCodingReplacingNulls(OsValue const& value)
{
    if (!OsCodedFormDetail::containsKind(value, OsCodedFormDetail::isNull))
        return value;
    return OsCodedFormDetail::mapLeaves(value, OsCodedFormDetail::isNull, OsValue(OsCodingPropertyListNullMarker));
}

OsValue OsCodingRestoringNulls(OsValue const& value)
{
    if (!OsCodedFormDetail::containsKind(value, OsCodedFormDetail::isNullMarker))
        return value;
    return OsCodedFormDetail::mapLeaves(value, OsCodedFormDetail::isNullMarker, OsValue());
}
