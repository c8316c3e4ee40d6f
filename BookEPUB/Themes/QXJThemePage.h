#pragma once

#include "OsColor.h"

#include <cstdint>
#include <memory>

struct OsTraitCollection;

// The page theme of a reader appearance style: its page colour and whether
// it is a night theme. Styles: 0 white, 1 sepia, 2 grey, 3 night.
class QXJThemePage {
public:
    static std::shared_ptr<QXJThemePage> themeForStyle(int64_t style);
    OsColor backgroundColorForTraitEnvironment(OsTraitCollection const* environment) const;
    bool isNight(OsTraitCollection const* environment) const;
    int64_t style() const { return m_style; }

private:
    explicit QXJThemePage(int64_t style) : m_style(style) { }
    int64_t m_style;
};
