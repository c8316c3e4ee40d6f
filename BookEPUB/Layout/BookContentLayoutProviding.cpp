#include "BookContentLayoutProviding.h"

#include "OsUserDefaults.h"

#include <sstream>

bool BEBookLayoutModeIsScroll(BEBookLayoutMode mode)
{
    return mode == BEBookLayoutMode::verticalScroll || mode == BEBookLayoutMode::horizontalScroll;
}

bool DebugContentLayout()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("YQT.DebugContentLayout");
}

OsLog const& ContentLayoutControllerLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "BookContentLayoutControllerLog");
    return log;
}

std::string BookContentLayout::key() const
{
    std::ostringstream text;
    text << descriptionOf(layoutMode) << "-" << size.width << "x" << size.height << "-" << columns << "-" << textSize << "-"
         << family.value_or("original") << (bold ? "-Bold" : "");
    return text.str();
}
