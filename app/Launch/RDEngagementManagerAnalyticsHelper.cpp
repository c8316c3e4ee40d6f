#include "RDEngagementManagerAnalyticsHelper.h"

#include "RDEngagementManager.h"
#include "RDEngagementManagerMetadata.h"
#include "RDPersonalizationEventController.h"

#include "YTDataEvent.h"
#include "YTTracker.h"

#include <cmath>

std::shared_ptr<RDEngagementManagerAnalyticsHelper> RDEngagementManagerAnalyticsHelper::initWithEngagementManager(
    std::weak_ptr<RDEngagementManager> engagementManager, std::shared_ptr<RDPersonalizationEventController> const& controller)
{
    auto helper = std::shared_ptr<RDEngagementManagerAnalyticsHelper>(new RDEngagementManagerAnalyticsHelper);
    helper->m_engagementManager = std::move(engagementManager);
    if (controller)
        for (auto const& configuration : controller->eventConfigurations())
            helper->m_allProperties.insert(configuration.eventName);
    helper->m_sampleCapableProperties = { "bookWasRead", "audiobookWasPlayed" };
    for (auto const& property : helper->m_allProperties)
        if (!helper->m_sampleCapableProperties.contains(property))
            helper->m_standardProperties.insert(property);
    return helper;
}

std::string RDEngagementManagerAnalyticsHelper::extendedPropertyKey(std::string const& property, bool isSample)
{
    return property + "-" + (isSample ? "sample" : "non-sample");
}

void RDEngagementManagerAnalyticsHelper::registerSyncToNimbraBaseSuccess()
{
    auto manager = engagementManager();
    if (auto metadata = manager ? manager->metadata() : nullptr)
        metadata->setLastSyncToNimbraBaseSuccessTimestamp(OsDate::now());
}

void RDEngagementManagerAnalyticsHelper::registerSyncToNimbraBaseError(std::optional<OsError> const& error)
{
    if (!error)
        return;
    auto manager = engagementManager();
    if (auto metadata = manager ? manager->metadata() : nullptr) {
        metadata->setLastSyncToNimbraBaseError(error);
        metadata->setLastSyncToNimbraBaseErrorTimestamp(OsDate::now());
    }
}

void RDEngagementManagerAnalyticsHelper::registerSyncFromNimbraBaseSuccess()
{
    auto manager = engagementManager();
    if (auto metadata = manager ? manager->metadata() : nullptr)
        metadata->setLastSyncFromNimbraBaseSuccessTimestamp(OsDate::now());
}

void RDEngagementManagerAnalyticsHelper::registerSyncFromNimbraBaseError(std::optional<OsError> const& error)
{
    if (!error)
        return;
    auto manager = engagementManager();
    if (auto metadata = manager ? manager->metadata() : nullptr) {
        metadata->setLastSyncFromNimbraBaseError(error);
        metadata->setLastSyncFromNimbraBaseErrorTimestamp(OsDate::now());
    }
}

std::optional<double> RDEngagementManagerAnalyticsHelper::coarsenedCount(OsValue const& count)
{
    if (!count.isInteger() && !count.isReal())
        return std::nullopt;
    // std::round rounds half away from zero.
    return std::round(count.realValue() / 5.0) * 5.0;
}

std::optional<int64_t> RDEngagementManagerAnalyticsHelper::coarsenedTimestampMilliseconds(std::optional<OsDate> const& date)
{
    if (!date)
        return std::nullopt;
    double hours = std::round(date->timeIntervalSince1970() / 3600.0);
    return int64_t(hours * 3600.0) * 1000;
}

void RDEngagementManagerAnalyticsHelper::collectLocalSignalsAnalyticsWithTracker(std::shared_ptr<YTTracker> const& tracker)
{
    auto manager = engagementManager();
    auto metadata = manager ? manager->metadata() : nullptr;
    if (!tracker || !tracker->optedIn() || !metadata)
        return;
    auto counts = metadata->propertyCounts();
    OsDictionary fields;
    auto putCount = [&](char const* field, std::string const& key) {
        if (auto value = coarsenedCount(counts[key]))
            fields.set(field, *value);
    };
    auto putDate = [&](char const* field, std::optional<OsDate> const& date) {
        if (auto value = coarsenedTimestampMilliseconds(date))
            fields.set(field, *value);
    };
    auto putError = [&](char const* field, std::optional<OsError> const& error) {
        if (error)
            fields.set(field, error->localizedDescription());
    };
    putCount("productCardViewCount", "bookProductPageImpression");
    putCount("readingSampleCount", extendedPropertyKey("bookWasRead", true));
    putCount("previewAudiobookCount", extendedPropertyKey("audiobookWasPlayed", true));
    putCount("readCount", extendedPropertyKey("bookWasRead", false));
    putCount("playCount", extendedPropertyKey("audiobookWasPlayed", false));
    putCount("addToWantToReadCount", "addToWantToRead");
    putCount("sampleBooksDownloadedCount", "downloadSample");
    putCount("ratedBookCount", "rating");
    putCount("likedCount", "suggestMore");
    putCount("shareCount", "share");
    putCount("totalContentExposedCount", "bookImpression");
    putCount("unLikedEventCount", "suggestLess");
    putCount("hiddenEventCount", "hideBook");
    putCount("removefromWTRCount", "removeFromWantToRead");
    putCount("deleteSampleCount", "removeSample");
    putDate("lastSyncFromCloudTimestamp", metadata->lastSyncFromNimbraBaseSuccessTimestamp());
    putError("lastSyncFromCloudError", metadata->lastSyncFromNimbraBaseError());
    putDate("lastSyncErrorFromCloudTimestamp", metadata->lastSyncFromNimbraBaseErrorTimestamp());
    putDate("lastSyncToCloudTimestamp", metadata->lastSyncToNimbraBaseSuccessTimestamp());
    putError("lastSyncToCloudError", metadata->lastSyncToNimbraBaseError());
    putDate("lastSyncToFromCloudTimestamp", metadata->lastSyncToNimbraBaseErrorTimestamp());
    tracker->popDataEventType(YTUserEventStorageData::typeName);
    tracker->pushDataEvent(YTUserEventStorageData::createWithFields(std::move(fields)), {}, __FILE__, __LINE__);
}
