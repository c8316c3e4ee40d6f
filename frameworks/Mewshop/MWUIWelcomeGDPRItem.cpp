#include "MWUIWelcomeGDPRItem.h"

#include "OsViewController.h"

std::shared_ptr<MWUIWelcomeGDPRItem> MWUIWelcomeGDPRItem::create()
{
    return std::shared_ptr<MWUIWelcomeGDPRItem>(new MWUIWelcomeGDPRItem);
}

bool MWUIWelcomeGDPRItem::welcomeScreenShouldShow()
{
    return false;
}

std::shared_ptr<OsViewController> MWUIWelcomeGDPRItem::welcomeScreenViewControllerWithCompletion(Completion completion)
{
    // Asked only when it shows; answering a screen that finishes at once keeps
    // a caller that asks anyway from waiting for ever.
    if (completion)
        completion(std::nullopt);
    return nullptr;
}
