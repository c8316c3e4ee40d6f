#pragma once

#include "OsObject.h"
#include "OsViewController.h"

#include <memory>
#include <string>

inline constexpr char const* RDRootBarItemsProviderReadingNowIdentifier = "readingNow";

// The root bar (tab bar or sidebar) of the window that hosts the library:
// which of its items is selected. One per process; it moves between windows
// with the primary role.
class RDRootBarCoordinator : public OsObject {
public:
    static std::shared_ptr<RDRootBarCoordinator> create()
    {
        return std::shared_ptr<RDRootBarCoordinator>(new RDRootBarCoordinator);
    }
    std::string const& selectedIdentifier() const { return m_selectedIdentifier; }
    bool lastSelectionWasUserAction() const { return m_lastSelectionWasUserAction; }
    void selectWithIdentifier(std::string identifier, bool isUserAction)
    {
        m_selectedIdentifier = std::move(identifier);
        m_lastSelectionWasUserAction = isUserAction;
    }
    // The docked mini player, if any.
    std::shared_ptr<OsViewController> miniPlayerViewController() const { return m_miniPlayerViewController; }
    void dockMiniPlayer(std::shared_ptr<OsViewController> viewController) { m_miniPlayerViewController = std::move(viewController); }
    void undockMiniPlayer() { m_miniPlayerViewController = nullptr; }
    std::string className() const override { return "RDRootBarCoordinator"; }

private:
    RDRootBarCoordinator() = default;
    std::string m_selectedIdentifier { "library" };
    bool m_lastSelectionWasUserAction { false };
    std::shared_ptr<OsViewController> m_miniPlayerViewController;
};
