#pragma once

#include "PLMinimalTemplateValue.h"

#include <optional>
#include <string>

// An object whose named properties templates may read, as the owners of the
// templates expose their style and content settings (a colour with its
// "hx_rgbaString", a configuration with its font settings).
class PLMinimalTemplateObject {
public:
    virtual ~PLMinimalTemplateObject() = default;

    // The value of the named property; nothing when the object has no such
    // property or it is unset.
    virtual std::optional<PLMinimalTemplateValue> templateValueForKey(std::string const& key) const = 0;

    // What a field tag naming the object itself prints.
    virtual std::string templateDescription() const = 0;

    // The elements when the object is a collection that a range may walk (an
    // ordered or unordered set of the owner's); nothing for other objects.
    virtual std::optional<PLMinimalTemplateValue::Array> templateElements() const { return std::nullopt; }
};
