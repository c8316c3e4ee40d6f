#include "BookContentLayoutProviding.h"

#include "OsTraitCollection.h"
#include "OsUserDefaults.h"

#include <sstream>

BookContentLayoutEnvironment BookContentLayoutEnvironment::from(OsTraitCollection const& traits)
{
    return { traits.horizontalSizeClass == OsUserInterfaceSizeClass::Compact, traits.verticalSizeClass == OsUserInterfaceSizeClass::Compact,
        traits.userInterfaceIdiom == OsUserInterfaceIdiom::Phone };
}

std::string BookContentLayoutEnvironment::description() const
{
    return std::string("<BookContentLayoutEnvironment isCompactWidth: ") + (isCompactWidth ? "true" : "false")
        + " isCompactHeight: " + (isCompactHeight ? "true" : "false") + " isPhone: " + (isPhone ? "true" : "false") + ">";
}

std::optional<std::string> nameOf(BEBookContentLayoutJustification justification)
{
    switch (justification) {
    case BEBookContentLayoutJustification::unset:
        return "unset";
    case BEBookContentLayoutJustification::fullJustify:
        return "fullJustify";
    case BEBookContentLayoutJustification::noJustify:
        return "noJustify";
    }
    return std::nullopt;
}

double BookContentLayoutProviding::contentContainerTopInset() const
{
    double base = layout() == BEBookLayoutMode::horizontalScroll ? 50 : 0;
    return base + additionalContentInsets().top;
}

double BookContentLayoutProviding::contentContainerBottomInset() const
{
    if (layout() == BEBookLayoutMode::verticalScroll)
        return additionalContentInsets().bottom;
    auto environment = layoutEnvironment();
    double base = 12;
    if (environment.isCompactHeight)
        base = 0;
    else if (!environment.isCompactWidth && isPortraitLayout())
        base = 20;
    return base + pageLabelHeight() + additionalContentInsets().bottom;
}

double BookContentLayoutProviding::pageLength() const
{
    auto size = contentSize();
    return layout() == BEBookLayoutMode::verticalScroll ? size.height : size.width;
}

bool BEBookLayoutModeIsScroll(BEBookLayoutMode mode)
{
    return isScroll(mode);
}

bool DebugContentLayout()
{
    static bool const value = OsUserDefaults::standardUserDefaults()->boolForKey("YQT.DebugContentLayout");
    return value;
}

OsLog const& ContentLayoutControllerLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookContentLayoutControllerLog");
    return log;
}

OsLog const& ContentLayoutLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "ContentLayout");
    return log;
}

std::string BookContentLayout::key() const
{
    std::ostringstream text;
    text << descriptionOf(layoutMode) << "-" << size.width << "x" << size.height << "-" << columns << "-" << textSize << "-"
         << family.value_or("original") << (bold ? "-Bold" : "");
    return text.str();
}
