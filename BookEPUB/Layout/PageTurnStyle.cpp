#include "PageTurnStyle.h"

#include "BookEPUBLocalizedString.h"
#include "OsUserDefaults.h"
#include "ReaderDefaults.h"

namespace PageTurnStyles {

std::string_view rawValue(PageTurnStyle style)
{
    switch (style) {
    case PageTurnStyle::slide: return "slide";
    case PageTurnStyle::curl: return "curl";
    case PageTurnStyle::none: return "none";
    }
    return "slide";
}

std::optional<PageTurnStyle> fromRawValue(std::string_view raw)
{
    for (auto style : allCases) {
        if (rawValue(style) == raw)
            return style;
    }
    return std::nullopt;
}

PageTurnStyle current(std::shared_ptr<OsUserDefaults> const& defaults)
{
    auto store = defaults ? defaults : OsUserDefaults::standardUserDefaults();
    auto stored = store->objectForKey(key);
    if (auto text = stored.ifString()) {
        if (auto style = fromRawValue(*text))
            return *style;
    }
    return fallback;
}

void save(PageTurnStyle style, std::shared_ptr<OsUserDefaults> const& defaults)
{
    auto store = defaults ? defaults : OsUserDefaults::standardUserDefaults();
    ReaderDefaults::setRDPageTurnStyle(*store, std::string(rawValue(style)));
}

PageTurnStyle next(PageTurnStyle style)
{
    switch (style) {
    case PageTurnStyle::slide: return PageTurnStyle::curl;
    case PageTurnStyle::curl: return PageTurnStyle::none;
    case PageTurnStyle::none: return PageTurnStyle::slide;
    }
    return PageTurnStyle::slide;
}

void registerDefault(bool hasLaunched, std::shared_ptr<OsUserDefaults> const& defaults)
{
    auto store = defaults ? defaults : OsUserDefaults::standardUserDefaults();
    store->registerDefaults(OsDictionary { { key, OsValue(hasLaunched ? "slide" : "curl") } });
}

std::string displayName(PageTurnStyle style)
{
    switch (style) {
    case PageTurnStyle::slide: return bookEPUBLocalizedString("PageTurn_Slide", "Slide", "");
    case PageTurnStyle::curl: return bookEPUBLocalizedString("PageTurn_Curl", "Curl", "");
    case PageTurnStyle::none: return bookEPUBLocalizedString("PageTurn_None", "None", "");
    }
    return {};
}

std::string accessibilityName(PageTurnStyle style)
{
    switch (style) {
    case PageTurnStyle::slide: return bookEPUBLocalizedString("Slide");
    case PageTurnStyle::curl: return bookEPUBLocalizedString("Curl");
    case PageTurnStyle::none: return bookEPUBLocalizedString("None");
    }
    return {};
}

}
