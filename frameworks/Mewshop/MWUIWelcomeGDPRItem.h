#pragma once

#include "MWUIWelcomeScreenItem.h"

#include "OsObject.h"

// The store's privacy notice. The store shows it when the account has a
// notice it has not acknowledged; there is no store account on this
// platform, so there is never anything to show.
class MWUIWelcomeGDPRItem : public OsObject, public MWUIWelcomeScreenItem {
public:
    static std::shared_ptr<MWUIWelcomeGDPRItem> create();

    bool welcomeScreenShouldShow() override;
    bool welcomeScreenShouldDisplayNavigationBar() override { return false; }
    std::shared_ptr<OsViewController> welcomeScreenViewControllerWithCompletion(Completion) override;

protected:
    MWUIWelcomeGDPRItem() = default;
};
