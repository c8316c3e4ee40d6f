#include "QXJThemePage.h"

std::shared_ptr<QXJThemePage> QXJThemePage::themeForStyle(int64_t style)
{
    if (style < 0 || style > 3)
        style = 0;
    return std::shared_ptr<QXJThemePage>(new QXJThemePage(style));
}

OsColor QXJThemePage::backgroundColorForTraitEnvironment(OsTraitCollection const*) const
{
    switch (m_style) {
    case 1: return OsColor::colorWithRGBA(248 / 255.0, 241 / 255.0, 227 / 255.0);
    case 2: return OsColor::colorWithRGBA(74 / 255.0, 74 / 255.0, 77 / 255.0);
    case 3: return OsColor::colorWithWhite(0);
    default: return OsColor::colorWithWhite(1);
    }
}

bool QXJThemePage::isNight(OsTraitCollection const*) const
{
    return m_style == 2 || m_style == 3;
}
