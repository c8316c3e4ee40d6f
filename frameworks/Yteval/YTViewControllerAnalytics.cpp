#include "YTViewControllerAnalytics.h"

#include "HXViewControllerAssociations.h"

#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "YTTracker.h"

namespace {
HXViewControllerAssociations<std::shared_ptr<YTTracker>>& ytTrackerTable()
{
    static HXViewControllerAssociations<std::shared_ptr<YTTracker>> table;
    return table;
}

YTWindowTrackerProvider& ytWindowTrackerProvider()
{
    static YTWindowTrackerProvider provider;
    return provider;
}
}

std::shared_ptr<YTTracker> yt_analyticsTracker(OsViewController const& controller)
{
    auto tracker = ytTrackerTable().find(controller);
    return tracker ? *tracker : nullptr;
}

void yt_setAnalyticsTracker(OsViewController const& controller, std::shared_ptr<YTTracker> tracker)
{
    if (!tracker) {
        ytTrackerTable().erase(controller);
        return;
    }
    if (auto slot = ytTrackerTable().findOrInsert(controller, nullptr))
        *slot = std::move(tracker);
}

void yt_setWindowTrackerProvider(YTWindowTrackerProvider provider)
{
    ytWindowTrackerProvider() = std::move(provider);
}

std::shared_ptr<YTTracker> yt_effectiveAnalyticsTracker(OsViewController const& controller)
{
    std::shared_ptr<OsViewController const> current;
    OsViewController const* step = &controller;
    std::shared_ptr<OsWindow> window;
    // Bounded: a presentation chain never loops, but a damaged one must not hang.
    for (int depth = 0; step && depth < 256; ++depth) {
        if (auto tracker = yt_analyticsTracker(*step))
            return tracker;
        if (!window)
            if (auto view = step->viewIfLoaded())
                window = view->window();
        std::shared_ptr<OsViewController const> next = step->parentViewController();
        if (!next)
            next = step->presentingViewController();
        current = std::move(next);
        step = current.get();
    }
    auto const& provider = ytWindowTrackerProvider();
    if (window && provider)
        return provider(*window);
    return nullptr;
}

std::shared_ptr<OsViewController> yt_deepestVisibleChildViewControllerIncludePresented(
    std::shared_ptr<OsViewController> const& root, bool includePresented)
{
    auto current = root;
    for (int depth = 0; current && depth < 256; ++depth) {
        if (includePresented) {
            auto presented = current->presentedViewController();
            if (presented && !presented->isBeingDismissed() && HXViewControllerViewIsOnScreen(*presented)) {
                current = presented;
                continue;
            }
        }
        std::shared_ptr<OsViewController> visibleChild;
        auto const& children = current->childViewControllers();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it && HXViewControllerViewIsOnScreen(**it)) {
                visibleChild = *it;
                break;
            }
        if (!visibleChild)
            break;
        current = visibleChild;
    }
    return current;
}
