#pragma once

#include <functional>
#include <memory>

class OsViewController;
class OsWindow;
class YTTracker;

// The analytics tracker that view controllers report to. A view controller
// may be given its own tracker; otherwise it reports to the tracker of the
// nearest ancestor that has one (parents first, then the presenter), and at
// the top of the tree to its window's application tracker. Main thread only.

std::shared_ptr<YTTracker> yt_analyticsTracker(OsViewController const&);
void yt_setAnalyticsTracker(OsViewController const&, std::shared_ptr<YTTracker>);
std::shared_ptr<YTTracker> yt_effectiveAnalyticsTracker(OsViewController const&);

// Answers the application tracker of a window; the application installs one
// so that the top of every window's tree reports to its window's session.
using YTWindowTrackerProvider = std::function<std::shared_ptr<YTTracker>(OsWindow const&)>;
void yt_setWindowTrackerProvider(YTWindowTrackerProvider);

// The view controller a person is looking at below `root`: the last child
// whose view is on screen, repeatedly, and with `includePresented` a view
// controller presented on top wins over the children.
std::shared_ptr<OsViewController> yt_deepestVisibleChildViewControllerIncludePresented(
    std::shared_ptr<OsViewController> const& root, bool includePresented);
