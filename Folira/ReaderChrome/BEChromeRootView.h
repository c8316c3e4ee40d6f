#pragma once

#include "OsView.h"

#include <memory>

class REActionMenuState;

// The root of the reader's chrome layer, standing over the book's pages.
// Its first subview is the chrome content, filling it from its origin.
// While the action menu is closed, a touch on the content's own background
// (not on one of its controls) passes through to the book beneath.
class BEChromeRootView : public OsView {
public:
    static std::shared_ptr<BEChromeRootView> create(OsRect frame, std::shared_ptr<REActionMenuState> actionMenuState);

    std::shared_ptr<REActionMenuState> const& actionMenuState() const { return m_actionMenuState; }
    std::shared_ptr<OsView> hitTest(OsPoint, OsEvent const*) override;

private:
    BEChromeRootView(OsRect frame, std::shared_ptr<REActionMenuState> actionMenuState);
    std::shared_ptr<REActionMenuState> m_actionMenuState;
};
