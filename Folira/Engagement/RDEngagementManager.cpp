#include "RDEngagementManager.h"

#include "RDEngagementManagerAnalyticsHelper.h"

std::shared_ptr<RDEngagementManagerAnalyticsHelper> RDEngagementManager::makeAnalyticsHelper(
    std::shared_ptr<RDPersonalizationEventController> const& controller)
{
    return RDEngagementManagerAnalyticsHelper::initWithEngagementManager(weakAs<RDEngagementManager>(), controller);
}
