#pragma once

#include "OsCodableTraits.h"
#include "OsDecoder.h"
#include "OsResult.h"

#include <memory>
#include <optional>
#include <string_view>

class ElementEntity;

// The kind of a paginated element. Coded as its raw value alone; it is never
// written inside an element entity's coded form.
enum class ElementEntityType { anchor, bookmark, expandable, highlight, media, history };

template<> struct OsEnumRawValues<ElementEntityType> {
    static constexpr OsEnumCase<ElementEntityType, char const*> cases[] = {
        { ElementEntityType::anchor, "anchor" },
        { ElementEntityType::bookmark, "bookmark" },
        { ElementEntityType::expandable, "expandable" },
        { ElementEntityType::highlight, "highlight" },
        { ElementEntityType::media, "media" },
        { ElementEntityType::history, "history" },
    };
};

std::string_view rawValueOf(ElementEntityType);
// Exact, case-sensitive match of a raw value; there is no landmark kind.
std::optional<ElementEntityType> ElementEntityTypeFromRawValue(std::string_view);

// The entity class of a kind: its name, and how to decode a stored entity
// of that class.
struct ElementEntityConcreteType {
    std::string_view className;
    OsResult<std::shared_ptr<ElementEntity>> (*decode)(OsDecoder&);
};
ElementEntityConcreteType concreteType(ElementEntityType);
