#include "ReadingAnalyticsTrackerProviding.h"

#include "OsLog.h"
#include "OsViewController.h"
#include "QXJViewControllerAncestors.h"
#include "YTViewControllerAnalytics.h"

namespace {
OsLog& readingAnalyticsLog()
{
    static OsLog* log = new OsLog("com.kestrane.Folira", "ReadingAnalytics");
    return *log;
}
}

OsPublisher<HXAnalyticsViewLifeCycleState> lifeCyclePublisher(OsViewController const& viewController)
{
    return hx_lifeCycleStatePublisher(viewController);
}

std::shared_ptr<YTSessionHosting> sessionHost(OsViewController const& viewController)
{
    auto provider = qxj_ancestorConformingToProtocol<YTSessionHostProviding>(viewController);
    if (!provider) {
        readingAnalyticsLog().error("Failed to get nearest ancestor conforming to `YTSessionHostProviding`");
        return nullptr;
    }
    return provider->analyticsSessionHost();
}

std::shared_ptr<YTTracker> ViewControllerReadingAnalyticsTracker::yt_effectiveAnalyticsTracker() const
{
    auto viewController = m_viewController.lock();
    return viewController ? ::yt_effectiveAnalyticsTracker(*viewController) : nullptr;
}

std::shared_ptr<YTSessionHosting> ViewControllerReadingAnalyticsTracker::sessionHost() const
{
    auto viewController = m_viewController.lock();
    return viewController ? ::sessionHost(*viewController) : nullptr;
}

std::optional<OsPublisher<HXAnalyticsViewLifeCycleState>> ViewControllerReadingAnalyticsTracker::lifeCyclePublisher() const
{
    auto viewController = m_viewController.lock();
    if (!viewController)
        return std::nullopt;
    return ::lifeCyclePublisher(*viewController);
}

std::string AnalyticsEventLifeCycle::description() const
{
    auto state = std::get<LifeCycleEvent>(event).state;
    switch (state) {
    case HXAnalyticsViewLifeCycleState::Unset:
        return "LifeCycleEvent unset";
    case HXAnalyticsViewLifeCycleState::Appeared:
        return "LifeCycleEvent didAppear";
    case HXAnalyticsViewLifeCycleState::AboutToDisappear:
        return "LifeCycleEvent willDisappear";
    case HXAnalyticsViewLifeCycleState::Disappeared:
        return "LifeCycleEvent didDisappear";
    }
    return "LifeCycleEvent unknown case";
}

std::string AnalyticsEventReadingEvent::description() const
{
    if (auto added = std::get_if<AnnotationAdded>(&event))
        return "Annotation added of type " + YTViewTypeEnumName(added->viewType);
    return "Want list add event";
}
