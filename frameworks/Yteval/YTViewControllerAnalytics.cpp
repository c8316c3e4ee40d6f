#include "YTViewControllerAnalytics.h"

#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "YTTracker.h"

#include <unordered_map>

namespace {
struct YTViewControllerTrackerEntry {
    std::weak_ptr<OsViewController const> owner;
    std::shared_ptr<YTTracker> tracker;
};

// Keyed by address; an entry whose owner has gone is stale (the address may
// have been reused) and is dropped when met.
std::unordered_map<OsViewController const*, YTViewControllerTrackerEntry>& ytTrackerTable()
{
    static std::unordered_map<OsViewController const*, YTViewControllerTrackerEntry> table;
    return table;
}

YTWindowTrackerProvider& ytWindowTrackerProvider()
{
    static YTWindowTrackerProvider provider;
    return provider;
}

void ytPruneTrackerTable()
{
    auto& table = ytTrackerTable();
    for (auto it = table.begin(); it != table.end();)
        it = it->second.owner.expired() ? table.erase(it) : std::next(it);
}

bool ytViewIsOnScreen(OsViewController const& controller)
{
    auto view = controller.viewIfLoaded();
    if (!view)
        return false;
    auto window = view->window();
    if (!window || window->isHidden())
        return false;
    for (auto v = view; v; v = v->superview())
        if (v->isHidden())
            return false;
    return true;
}
}

std::shared_ptr<YTTracker> yt_analyticsTracker(OsViewController const& controller)
{
    auto& table = ytTrackerTable();
    auto it = table.find(&controller);
    if (it == table.end())
        return nullptr;
    auto owner = it->second.owner.lock();
    if (owner.get() != &controller) {
        table.erase(it);
        return nullptr;
    }
    return it->second.tracker;
}

void yt_setAnalyticsTracker(OsViewController const& controller, std::shared_ptr<YTTracker> tracker)
{
    auto& table = ytTrackerTable();
    if (!tracker) {
        table.erase(&controller);
        return;
    }
    if (table.size() >= 64)
        ytPruneTrackerTable();
    std::weak_ptr<OsViewController const> owner;
    try {
        owner = controller.sharedAs<OsViewController const>();
    } catch (std::bad_weak_ptr const&) {
        // A view controller not owned by a shared pointer cannot be told
        // apart from a later one at the same address.
        return;
    }
    table[&controller] = { owner, std::move(tracker) };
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
            if (presented && !presented->isBeingDismissed() && ytViewIsOnScreen(*presented)) {
                current = presented;
                continue;
            }
        }
        std::shared_ptr<OsViewController> visibleChild;
        auto const& children = current->childViewControllers();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it && ytViewIsOnScreen(**it)) {
                visibleChild = *it;
                break;
            }
        if (!visibleChild)
            break;
        current = visibleChild;
    }
    return current;
}
