#pragma once

#include "HXAnalyticsVisibility.h"
#include "OsPublisher.h"
#include "YTSessionHosting.h"

#include <memory>
#include <string>
#include <variant>

class OsViewController;
class YTTracker;

// What reading analytics need of the view controller that shows a book:
// its effective tracker, the session host of its nearest providing
// ancestor, and its life-cycle states.
class ReadingAnalyticsTrackerProviding {
public:
    virtual ~ReadingAnalyticsTrackerProviding() = default;
    virtual std::shared_ptr<YTTracker> yt_effectiveAnalyticsTracker() const = 0;
    virtual std::shared_ptr<YTSessionHosting> sessionHost() const = 0;
    virtual std::optional<OsPublisher<HXAnalyticsViewLifeCycleState>> lifeCyclePublisher() const = 0;
};

// Every view controller provides them (the conformance below reads these).
// The current state at once, then every new one; a new publisher per call.
OsPublisher<HXAnalyticsViewLifeCycleState> lifeCyclePublisher(OsViewController const&);
// The nearest ancestor's session host; without a providing ancestor, an
// error line in the reading-analytics log and nothing.
std::shared_ptr<YTSessionHosting> sessionHost(OsViewController const&);

// A view controller as a ReadingAnalyticsTrackerProviding (held weakly).
class ViewControllerReadingAnalyticsTracker : public ReadingAnalyticsTrackerProviding {
public:
    explicit ViewControllerReadingAnalyticsTracker(std::weak_ptr<OsViewController> viewController) : m_viewController(std::move(viewController)) { }
    std::shared_ptr<YTTracker> yt_effectiveAnalyticsTracker() const override;
    std::shared_ptr<YTSessionHosting> sessionHost() const override;
    std::optional<OsPublisher<HXAnalyticsViewLifeCycleState>> lifeCyclePublisher() const override;

private:
    std::weak_ptr<OsViewController> m_viewController;
};

// The reading analytics' event kinds for the log.
struct AnalyticsEventLifeCycle {
    struct LifeCycleEvent {
        HXAnalyticsViewLifeCycleState state { HXAnalyticsViewLifeCycleState::Unset };
        bool operator==(LifeCycleEvent const&) const = default;
    };
    std::variant<LifeCycleEvent> event;
    static AnalyticsEventLifeCycle lifeCycleEvent(HXAnalyticsViewLifeCycleState state) { return { LifeCycleEvent { state } }; }
    // "LifeCycleEvent didAppear"; "unknown case" for a value outside the four.
    std::string description() const;
    bool operator==(AnalyticsEventLifeCycle const&) const = default;
};

struct AnalyticsEventReadingEvent {
    struct AnnotationAdded {
        YTViewTypeEnum viewType { YTViewTypeEnum::unknown };
        bool operator==(AnnotationAdded const&) const = default;
    };
    struct WantListAddEvent {
        bool operator==(WantListAddEvent const&) const = default;
    };
    std::variant<AnnotationAdded, WantListAddEvent> event;
    static AnalyticsEventReadingEvent annotationAdded(YTViewTypeEnum type) { return { AnnotationAdded { type } }; }
    static AnalyticsEventReadingEvent wantListAddEvent() { return { WantListAddEvent {} }; }
    // "Annotation added of type <view type>" or "Want list add event".
    std::string description() const;
    bool operator==(AnalyticsEventReadingEvent const&) const = default;
};
