#pragma once

#include "OsObject.h"

#include <memory>

class RDEngagementManager;
class RDPersonalizationEventController;

// The analytics of one window. Each scene controller makes its own; the
// personalisation event controller it creates is handed to the engagement
// manager once the launch is over.
class RDAppAnalyticsManager : public OsObject {
public:
    static std::shared_ptr<RDAppAnalyticsManager> create();
    std::shared_ptr<RDPersonalizationEventController> const& personalizationEventController() const { return m_personalizationEventController; }
    bool isColdLaunched() const { return m_coldLaunched; }
    void setupPersonalizationEventControllerWithEngagementManager(std::shared_ptr<RDEngagementManager> const&);
    std::string className() const override { return "RDAppAnalyticsManager"; }

private:
    RDAppAnalyticsManager() = default;
    bool m_coldLaunched { true };
    std::shared_ptr<RDPersonalizationEventController> m_personalizationEventController;
};
