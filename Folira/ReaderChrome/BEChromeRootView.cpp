#include "BEChromeRootView.h"

#include "REActionMenuState.h"

std::shared_ptr<BEChromeRootView> BEChromeRootView::create(OsRect frame, std::shared_ptr<REActionMenuState> actionMenuState)
{
    return std::shared_ptr<BEChromeRootView>(new BEChromeRootView(frame, std::move(actionMenuState)));
}

BEChromeRootView::BEChromeRootView(OsRect frame, std::shared_ptr<REActionMenuState> actionMenuState)
    : OsView(frame)
    , m_actionMenuState(std::move(actionMenuState))
{
}

std::shared_ptr<OsView> BEChromeRootView::hitTest(OsPoint point, OsEvent const* event)
{
    auto const& children = subviews();
    if (children.empty())
        return nullptr;
    // The content fills this view from its origin, so the point is handed
    // on as it is; later subviews are never asked.
    auto const& content = children.front();
    auto hit = content->hitTest(point, event);
    if (!hit)
        return nullptr;
    if (hit != content)
        return hit;
    // The content's own background: the book's while the menu is closed.
    if (m_actionMenuState->state().value().isClosed())
        return nullptr;
    return content;
}
