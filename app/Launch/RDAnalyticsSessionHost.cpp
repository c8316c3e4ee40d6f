#include "RDAnalyticsSessionHost.h"

#include "HXAssertionReporting.h"
#include "RDAppAnalyticsManager.h"
#include "RDAppDelegate.h"

#include "YTAnalyticsController.h"
#include "YTTracker.h"

#include "OsApplication.h"

std::shared_ptr<RDAnalyticsSessionHost> RDAnalyticsSessionHost::initWithAnalyticsManager(std::shared_ptr<RDAppAnalyticsManager> manager)
{
    if (!manager)
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "manager",
            "You need to initialize RDAnalyticsSessionHost with an App Analytics Manager.");
    auto host = std::shared_ptr<RDAnalyticsSessionHost>(new RDAnalyticsSessionHost);
    host->m_analyticsManager = std::move(manager);
    return host;
}

std::shared_ptr<YTAnalyticsController> RDAnalyticsSessionHost::primaryAnalyticsController() const
{
    auto delegate = RDAppDelegate::delegate();
    return delegate ? delegate->primaryAnalyticsController() : nullptr;
}

std::shared_ptr<YTTracker> RDAnalyticsSessionHost::keyWindowAnalyticsTracker() const
{
    auto delegate = RDAppDelegate::delegate();
    return delegate ? delegate->keyWindowAnalyticsTracker() : nullptr;
}

void RDAnalyticsSessionHost::readSessionDidEnd(std::optional<std::string> const& contentID, double readTime)
{
    if (!m_analyticsManager || !contentID || contentID->empty())
        return;
    m_analyticsManager->addReadTime(*contentID, readTime);
}

void RDAnalyticsSessionHost::playSessionDidEnd(std::optional<std::string> const& contentID, double playTime)
{
    if (!m_analyticsManager || !contentID || contentID->empty())
        return;
    m_analyticsManager->addListenTime(*contentID, playTime);
}

void RDAnalyticsSessionHost::listeningSessionWillEnd()
{
    auto application = OsApplication::sharedApplication();
    if (!application || application->applicationState() != OsApplicationState::Background || !m_analyticsManager)
        return;
    auto controller = m_analyticsManager->analyticsController();
    auto tracker = controller ? controller->applicationTracker() : nullptr;
    if (!tracker)
        return;
    tracker->popDataEventType(YTSessionEndReasonData::typeName);
    tracker->pushDataEvent(YTSessionEndReasonDataMake(YTEndReasonType { 2 }), {}, __FILE__, __LINE__);
}

std::optional<std::string> RDAnalyticsSessionHost::contentPrivateIDForContentID(std::string const& contentID) const
{
    auto controller = m_analyticsManager ? m_analyticsManager->analyticsController() : nullptr;
    return controller ? controller->contentPrivateIDForContentID(contentID) : std::nullopt;
}

std::optional<std::string> RDAnalyticsSessionHost::contentUserIDForContentID(std::string const& contentID) const
{
    auto controller = m_analyticsManager ? m_analyticsManager->analyticsController() : nullptr;
    return controller ? controller->contentUserIDForContentID(contentID) : std::nullopt;
}
