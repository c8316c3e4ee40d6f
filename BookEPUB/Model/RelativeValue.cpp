#include "RelativeValue.h"

std::string RelativeValueText(DocumentEntityID const& id)
{
    return id.description();
}

std::string RelativeValueText(OsPoint const& point)
{
    return OsStringFromPoint(point);
}

std::string RelativeValueText(OsRect const& rect)
{
    return OsStringFromRect(rect);
}
