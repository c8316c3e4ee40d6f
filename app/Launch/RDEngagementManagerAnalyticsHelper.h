#pragma once

#include "OsError.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

class RDEngagementManager;
class RDPersonalizationEventController;
class YTTracker;

// The engagement manager's vocabulary of counted properties, its record of
// cloud-database sync outcomes, and the coarsened picture of both that every
// analytics session reports at its end.
class RDEngagementManagerAnalyticsHelper : public OsObject {
public:
    static std::shared_ptr<RDEngagementManagerAnalyticsHelper> initWithEngagementManager(std::weak_ptr<RDEngagementManager>,
        std::shared_ptr<RDPersonalizationEventController> const&);

    std::set<std::string> const& allProperties() const { return m_allProperties; }
    void setAllProperties(std::set<std::string> properties) { m_allProperties = std::move(properties); }
    std::set<std::string> const& standardProperties() const { return m_standardProperties; }
    void setStandardProperties(std::set<std::string> properties) { m_standardProperties = std::move(properties); }
    std::set<std::string> const& sampleCapableProperties() const { return m_sampleCapableProperties; }
    void setSampleCapableProperties(std::set<std::string> properties) { m_sampleCapableProperties = std::move(properties); }
    std::shared_ptr<RDEngagementManager> engagementManager() const { return m_engagementManager.lock(); }
    void setEngagementManager(std::weak_ptr<RDEngagementManager> manager) { m_engagementManager = std::move(manager); }

    // "bookWasRead-sample", "bookWasRead-non-sample".
    static std::string extendedPropertyKey(std::string const& property, bool isSample);

    void registerSyncToNimbraBaseSuccess();
    void registerSyncToNimbraBaseError(std::optional<OsError> const&);
    void registerSyncFromNimbraBaseSuccess();
    void registerSyncFromNimbraBaseError(std::optional<OsError> const&);

    void collectLocalSignalsAnalyticsWithTracker(std::shared_ptr<YTTracker> const&);

    // The coarsening the reported values go through.
    static std::optional<double> coarsenedCount(OsValue const&);
    static std::optional<int64_t> coarsenedTimestampMilliseconds(std::optional<OsDate> const&);

    std::string className() const override { return "RDEngagementManagerAnalyticsHelper"; }

private:
    RDEngagementManagerAnalyticsHelper() = default;
    std::set<std::string> m_allProperties;
    std::set<std::string> m_standardProperties;
    std::set<std::string> m_sampleCapableProperties;
    std::weak_ptr<RDEngagementManager> m_engagementManager;
};
