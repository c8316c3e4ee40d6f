#pragma once

#include "OsPublisher.h"

#include <cstdint>
#include <memory>

class OsViewController;

// Where a view controller stands in its analytics life: it has appeared,
// is about to disappear, or has disappeared (unset before the first).
enum class HXAnalyticsViewLifeCycleState : int64_t {
    Unset = 0,
    Appeared = 1,
    AboutToDisappear = 2,
    Disappeared = 3,
};

char const* HXAnalyticsViewLifeCycleStateName(HXAnalyticsViewLifeCycleState);

// View controllers that take part in the visibility machinery beyond the
// defaults adopt this.
class HXAnalyticsVisibilityParticipant {
public:
    virtual ~HXAnalyticsVisibilityParticipant() = default;
    // Whether this view controller, once presented, hides what presents it.
    // The default follows its presentation style: full-screen and
    // current-context presentations take the presenter off the screen,
    // sheets and popovers do not.
    virtual bool hx_analyticsVisibilityIsObscuredWhenPresented() const;
    // Whether a child counts as visible while this view controller is; a
    // tab container answers only for its selected tab.
    virtual bool hx_analyticsVisibilityOfChild(OsViewController const& child) const;
    // Called as the view controller's screen becomes visible or invisible.
    virtual void hx_analyticsVisibilityDidAppear() { }
    virtual void hx_analyticsVisibilityWillDisappear() { }
};

// The life-cycle state of a view controller and a publisher of it: a
// subscriber receives the current state at once, then every change.
// Main thread only.
HXAnalyticsViewLifeCycleState hx_currentLifeCycleState(OsViewController const&);
OsPublisher<HXAnalyticsViewLifeCycleState> hx_lifeCycleStatePublisher(OsViewController const&);

// The subtree is the view controller, its children and what it presents,
// all the way down.
// Brings every state in the subtree in line with what is on screen.
void hx_analyticsVisibilityUpdateSubtree(OsViewController const&);
// Everything that has appeared is about to disappear (the application
// leaves the foreground); nothing has gone yet.
void hx_analyticsVisibilitySubtreeWillDisappear(OsViewController const&);
// Everything that has appeared has disappeared.
void hx_analyticsVisibilitySubtreeDidDisappear(OsViewController const&);
// Ends the analytics life of everything in the subtree at once, without
// telling the participants; the next update brings back what is on screen.
void hx_analyticsSubtreeForceEndSession(OsViewController const&);
