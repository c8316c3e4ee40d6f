#include "HXColors.h"

OsColor hx_foliraKeyColor()
{
    // A warm orange, a shade deeper in the dark appearance so that it keeps
    // its contrast on dark pages.
    return OsColor::dynamicColor(OsColor::colorWithRGBA(0.93, 0.42, 0.13), OsColor::colorWithRGBA(1.0, 0.55, 0.25));
}

OsColor hx_foliraOrange()
{
    return OsColor::colorWithRGBA(1.0, 0.58, 0.0);
}
