#include "RDAppAnalyticsManager.h"

#include "RDEngagementManager.h"

#include "OsLog.h"

std::shared_ptr<RDAppAnalyticsManager> RDAppAnalyticsManager::create()
{
    OsSignpost::tracePoint(725353712, 50);
    auto manager = std::shared_ptr<RDAppAnalyticsManager>(new RDAppAnalyticsManager);
    manager->m_personalizationEventController = RDPersonalizationEventController::create();
    OsSignpost::tracePoint(725353712, 51);
    return manager;
}

void RDAppAnalyticsManager::setupPersonalizationEventControllerWithEngagementManager(std::shared_ptr<RDEngagementManager> const& engagementManager)
{
    if (engagementManager)
        engagementManager->setupPersonalizationEventController(m_personalizationEventController);
}
