#include "HXAnalyticsVisibility.h"
#include "HXViewControllerAssociations.h"

#include "OsCurrentValueSubject.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <functional>

namespace {
using HXLifeCycleSubject = OsCurrentValueSubject<HXAnalyticsViewLifeCycleState>;

HXViewControllerAssociations<std::shared_ptr<HXLifeCycleSubject>>& hxVisibilityTable()
{
    static HXViewControllerAssociations<std::shared_ptr<HXLifeCycleSubject>> table;
    return table;
}

std::shared_ptr<HXLifeCycleSubject> hxLifeCycleSubject(OsViewController const& controller, bool create)
{
    auto& table = hxVisibilityTable();
    if (!create) {
        auto subject = table.find(controller);
        return subject ? *subject : nullptr;
    }
    auto subject = table.findOrInsert(controller, nullptr);
    if (!subject)
        return nullptr;
    if (!*subject)
        *subject = HXLifeCycleSubject::create(HXAnalyticsViewLifeCycleState::Unset);
    return *subject;
}

void hxSetState(OsViewController const& controller, HXAnalyticsViewLifeCycleState state)
{
    auto subject = hxLifeCycleSubject(controller, true);
    if (subject && subject->value() != state)
        subject->send(state);
}

HXAnalyticsVisibilityParticipant const* hxParticipant(OsViewController const& controller)
{
    return dynamic_cast<HXAnalyticsVisibilityParticipant const*>(&controller);
}

bool hxStyleObscures(OsModalPresentationStyle style)
{
    return style == OsModalPresentationStyle::FullScreen || style == OsModalPresentationStyle::CurrentContext;
}

bool hxPresentationObscures(OsViewController const& presented)
{
    if (auto participant = hxParticipant(presented))
        return participant->hx_analyticsVisibilityIsObscuredWhenPresented();
    return hxStyleObscures(presented.modalPresentationStyle());
}

bool hxChildCounts(OsViewController const& parent, OsViewController const& child)
{
    if (auto participant = hxParticipant(parent))
        return participant->hx_analyticsVisibilityOfChild(child);
    return true;
}

void hxAppear(OsViewController const& controller)
{
    if (hx_currentLifeCycleState(controller) == HXAnalyticsViewLifeCycleState::Appeared)
        return;
    hxSetState(controller, HXAnalyticsViewLifeCycleState::Appeared);
    if (auto participant = hxParticipant(controller))
        const_cast<HXAnalyticsVisibilityParticipant*>(participant)->hx_analyticsVisibilityDidAppear();
}

void hxWillDisappear(OsViewController const& controller)
{
    if (hx_currentLifeCycleState(controller) != HXAnalyticsViewLifeCycleState::Appeared)
        return;
    if (auto participant = hxParticipant(controller))
        const_cast<HXAnalyticsVisibilityParticipant*>(participant)->hx_analyticsVisibilityWillDisappear();
    hxSetState(controller, HXAnalyticsViewLifeCycleState::AboutToDisappear);
}

void hxDidDisappear(OsViewController const& controller)
{
    hxWillDisappear(controller);
    if (hx_currentLifeCycleState(controller) == HXAnalyticsViewLifeCycleState::AboutToDisappear)
        hxSetState(controller, HXAnalyticsViewLifeCycleState::Disappeared);
}

// Visits the subtree, parents before children, children before what is
// presented; `visible` says whether the view controller counts as seen.
void hxVisit(OsViewController const& controller, bool base, int depth,
    std::function<void(OsViewController const&, bool visible)> const& visit)
{
    if (depth > 256)
        return;
    bool own = base && HXViewControllerViewIsOnScreen(controller);
    auto presented = controller.presentedViewController();
    bool obscured = presented && !presented->isBeingDismissed() && hxPresentationObscures(*presented);
    bool visible = own && !obscured;
    visit(controller, visible);
    for (auto const& child : controller.childViewControllers())
        if (child)
            hxVisit(*child, visible && hxChildCounts(controller, *child), depth + 1, visit);
    if (presented)
        hxVisit(*presented, base, depth + 1, visit);
}
}

bool HXViewControllerViewIsOnScreen(OsViewController const& controller)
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

bool HXAnalyticsVisibilityParticipant::hx_analyticsVisibilityIsObscuredWhenPresented() const
{
    auto controller = dynamic_cast<OsViewController const*>(this);
    return controller && hxStyleObscures(controller->modalPresentationStyle());
}

bool HXAnalyticsVisibilityParticipant::hx_analyticsVisibilityOfChild(OsViewController const&) const
{
    return true;
}

char const* HXAnalyticsViewLifeCycleStateName(HXAnalyticsViewLifeCycleState state)
{
    switch (state) {
    case HXAnalyticsViewLifeCycleState::Unset:
        return "unset";
    case HXAnalyticsViewLifeCycleState::Appeared:
        return "appeared";
    case HXAnalyticsViewLifeCycleState::AboutToDisappear:
        return "aboutToDisappear";
    case HXAnalyticsViewLifeCycleState::Disappeared:
        return "disappeared";
    }
    return "unset";
}

HXAnalyticsViewLifeCycleState hx_currentLifeCycleState(OsViewController const& controller)
{
    auto subject = hxLifeCycleSubject(controller, false);
    return subject ? subject->value() : HXAnalyticsViewLifeCycleState::Unset;
}

OsPublisher<HXAnalyticsViewLifeCycleState> hx_lifeCycleStatePublisher(OsViewController const& controller)
{
    auto subject = hxLifeCycleSubject(controller, true);
    if (!subject)
        subject = HXLifeCycleSubject::create(HXAnalyticsViewLifeCycleState::Unset);
    return subject->eraseToAnyPublisher();
}

void hx_analyticsVisibilityUpdateSubtree(OsViewController const& root)
{
    hxVisit(root, true, 0, [](OsViewController const& controller, bool visible) {
        if (visible)
            hxAppear(controller);
        else
            hxDidDisappear(controller);
    });
}

void hx_analyticsVisibilitySubtreeWillDisappear(OsViewController const& root)
{
    hxVisit(root, true, 0, [](OsViewController const& controller, bool) { hxWillDisappear(controller); });
}

void hx_analyticsVisibilitySubtreeDidDisappear(OsViewController const& root)
{
    hxVisit(root, true, 0, [](OsViewController const& controller, bool) { hxDidDisappear(controller); });
}

void hx_analyticsSubtreeForceEndSession(OsViewController const& root)
{
    hxVisit(root, true, 0, [](OsViewController const& controller, bool) {
        auto state = hx_currentLifeCycleState(controller);
        if (state == HXAnalyticsViewLifeCycleState::Appeared || state == HXAnalyticsViewLifeCycleState::AboutToDisappear)
            hxSetState(controller, HXAnalyticsViewLifeCycleState::Disappeared);
    });
}
