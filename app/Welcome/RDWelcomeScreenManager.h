#pragma once

#include "MWUIWelcomeScreenItem.h"

#include "OsNavigationController.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Runs the welcome sequence: asks each item in turn whether it has a screen,
// shows the screens one after another in one modal navigation controller,
// and finally reports the tab an item chose, if any.
class RDWelcomeScreenManager : public OsObject {
public:
    using Completion = std::function<void(std::optional<std::string> tabIdentifier)>;
    static constexpr double transitionDuration = 0.3;

    static std::shared_ptr<RDWelcomeScreenManager> create(std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> items, bool isRTL);
    // The manager made last, while it lives.
    static std::shared_ptr<RDWelcomeScreenManager> sharedManager();

    // Without a block nothing happens; with one, the completion runs at most once.
    void runWithCompletion(Completion);
    std::shared_ptr<OsNavigationController> navigationController();
    bool moreScreensComing();
    bool didShowWelcome() const { return m_didShowWelcome; }
    std::optional<std::string> const& tabIdentifierToShow() const { return m_tabIdentifierToShow; }
    bool isRTL() const { return m_isRTL; }

private:
    RDWelcomeScreenManager() = default;
    std::shared_ptr<MWUIWelcomeScreenItem> nextItemHavingWelcomeScreenToShow();
    std::shared_ptr<MWUIWelcomeScreenItem> nextItemHavingWelcomeScreenToShowAfterItem(MWUIWelcomeScreenItem const*);
    std::shared_ptr<OsViewController> welcomeScreenViewControllerFromItem(std::shared_ptr<MWUIWelcomeScreenItem> const&);
    void setupViewControllers();
    void presentTheNextViewController();
    void finishCurrentItem();
    void sequenceFinished();

    std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> m_items;
    bool m_isRTL { false };
    std::shared_ptr<OsNavigationController> m_navigationController;
    Completion m_completion;
    std::map<MWUIWelcomeScreenItem const*, std::shared_ptr<OsViewController>> m_viewControllers;
    std::shared_ptr<MWUIWelcomeScreenItem> m_currentItem;
    std::optional<std::string> m_tabIdentifierToShow;
    bool m_didShowWelcome { false };
};
