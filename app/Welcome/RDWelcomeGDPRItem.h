#pragma once

#include "MWUIWelcomeGDPRItem.h"

// The store's privacy notice in the welcome sequence; it never shows when a
// test harness started the application.
class RDWelcomeGDPRItem : public MWUIWelcomeGDPRItem {
public:
    static std::shared_ptr<RDWelcomeGDPRItem> create();
    bool welcomeScreenShouldShow() override;

private:
    RDWelcomeGDPRItem() = default;
};
