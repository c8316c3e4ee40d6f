#include "OsKeyboard.h"

OsValue OsValueWithRect(OsRect rect)
{
    return OsValue(OsArray { OsValue(OsArray { OsValue(rect.origin.x), OsValue(rect.origin.y) }),
        OsValue(OsArray { OsValue(rect.size.width), OsValue(rect.size.height) }) });
}

std::optional<OsRect> OsRectFromValue(OsValue const& value)
{
    auto const* outer = value.ifArray();
    if (!outer || outer->size() != 2)
        return std::nullopt;
    auto const* origin = (*outer)[0].ifArray();
    auto const* size = (*outer)[1].ifArray();
    if (!origin || !size || origin->size() != 2 || size->size() != 2)
        return std::nullopt;
    for (auto const* pair : { origin, size }) {
        for (auto const& number : *pair) {
            if (!number.isInteger() && !number.isReal())
                return std::nullopt;
        }
    }
    return OsRect { (*origin)[0].realValue(), (*origin)[1].realValue(), (*size)[0].realValue(), (*size)[1].realValue() };
}
