#include "OsUITestHooks.h"

#include "OsButton.h"
#include "OsPresentationController.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <vector>

namespace OsUITestHooksDetail {
// Front to back: later subviews lie above earlier ones, and a view above
// its superview.
static void collectShown(OsView& view, std::vector<std::shared_ptr<OsView>>& out)
{
    if (view.isHidden() || view.alpha() < 0.01 || !view.isUserInteractionEnabled())
        return;
    auto const& subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        collectShown(**it, out);
    out.push_back(view.sharedAs<OsView>());
}

static bool actsOnTap(OsView& view)
{
    return dynamic_cast<OsButton*>(&view) || view.hasTapActions();
}

static std::shared_ptr<OsView> find(std::string const& text, std::shared_ptr<OsWindow> const& window)
{
    if (!window || text.empty())
        return nullptr;
    std::vector<std::shared_ptr<OsView>> shown;
    collectShown(*window, shown);
    std::shared_ptr<OsView> fallback;
    for (bool byIdentifier : { true, false }) {
        for (auto& view : shown) {
            bool matches = byIdentifier ? view->accessibilityIdentifier() == text : view->accessibilityLabel() == text;
            if (!matches)
                continue;
            if (actsOnTap(*view))
                return view;
            if (!fallback)
                fallback = view;
        }
    }
    return fallback;
}
} // namespace OsUITestHooksDetail

std::shared_ptr<OsView> OsUITestHooks::findView(std::string const& identifierOrLabel, std::shared_ptr<OsWindow> window)
{
    if (!window)
        window = OsWindow::keyWindow();
    return OsUITestHooksDetail::find(identifierOrLabel, window);
}

OsStatus OsUITestHooks::tap(std::string const& identifierOrLabel, std::shared_ptr<OsWindow> window)
{
    if (!window)
        window = OsWindow::keyWindow();
    if (!window)
        return OsError(OsPlatformError::NotFound, "there is no key window to tap in");
    auto view = OsUITestHooksDetail::find(identifierOrLabel, window);
    if (!view)
        return OsError(OsPlatformError::NotFound, "no shown view has the accessibility identifier or label \"" + identifierOrLabel + "\"");
    if (!view->accessibilityActivate())
        return OsError(OsPlatformError::NotPermitted, "the view \"" + identifierOrLabel + "\" does nothing when tapped");
    return {};
}

std::string OsUITestHooks::dumpKeyWindow()
{
    auto window = OsWindow::keyWindow();
    return window ? window->dumpViewTree() : std::string("(no key window)\n");
}

OsStatus OsUITestHooks::swipeToDismissPresentedViewController()
{
    auto window = OsWindow::keyWindow();
    auto top = window ? window->rootViewController() : nullptr;
    if (!top || !top->presentedViewController())
        return OsError(OsPlatformError::NotFound, "nothing is presented in the key window");
    while (auto presented = top->presentedViewController())
        top = presented;
    if (!top->presentationController()->attemptInteractiveDismissal())
        return OsError(OsPlatformError::NotPermitted, top->className() + " cannot be swiped away");
    return {};
}
