#include "RDWelcomeGDPRItem.h"

#include "OsApplication.h"

std::shared_ptr<RDWelcomeGDPRItem> RDWelcomeGDPRItem::create()
{
    return std::shared_ptr<RDWelcomeGDPRItem>(new RDWelcomeGDPRItem);
}

bool RDWelcomeGDPRItem::welcomeScreenShouldShow()
{
    if (OsApplication::sharedApplication()->launchedToTest())
        return false;
    return MWUIWelcomeGDPRItem::welcomeScreenShouldShow();
}
