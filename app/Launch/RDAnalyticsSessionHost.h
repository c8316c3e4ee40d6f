#pragma once

#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class RDAppAnalyticsManager;
class YTAnalyticsController;
class YTTracker;

// One window's analytics as the readers and players see it: what they read
// and listened to, and the identifiers their events carry.
class RDAnalyticsSessionHost : public OsObject {
public:
    static std::shared_ptr<RDAnalyticsSessionHost> initWithAnalyticsManager(std::shared_ptr<RDAppAnalyticsManager>);

    std::shared_ptr<RDAppAnalyticsManager> const& analyticsManager() const { return m_analyticsManager; }
    // The primary window's, whichever window this host belongs to.
    std::shared_ptr<YTAnalyticsController> primaryAnalyticsController() const;
    std::shared_ptr<YTTracker> keyWindowAnalyticsTracker() const;

    // Reports without a content identifier are dropped, time included.
    void readSessionDidEnd(std::optional<std::string> const& contentID, double readTime);
    void playSessionDidEnd(std::optional<std::string> const& contentID, double playTime);
    // A listening session that ends while the application is in the
    // background ends the analytics session for that reason.
    void listeningSessionWillEnd();
    std::optional<std::string> contentPrivateIDForContentID(std::string const& contentID) const;
    std::optional<std::string> contentUserIDForContentID(std::string const& contentID) const;

    std::string className() const override { return "RDAnalyticsSessionHost"; }

private:
    RDAnalyticsSessionHost() = default;
    std::shared_ptr<RDAppAnalyticsManager> m_analyticsManager;
};
