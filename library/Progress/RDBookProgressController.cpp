#include "RDBookProgressController.h"

#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "RDMediaLibraryCache.h"

#include "OsBundle.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsUserDefaults.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace RDBookProgressControllerDetail {
std::mutex sharedLock;
std::shared_ptr<RDBookProgressController> shared;

std::string localized(std::string const& key)
{
    auto bundle = OsBundle::mainBundle();
    return bundle ? bundle->localizedString(key, "") : key;
}

// Replaces each "%@" in turn with the next argument.
std::string format(std::string text, std::vector<std::string> const& arguments)
{
    size_t position = 0;
    for (auto const& argument : arguments) {
        position = text.find("%@", position);
        if (position == std::string::npos)
            break;
        text.replace(position, 2, argument);
        position += argument.size();
    }
    return text;
}

// A whole number as the decimal style writes it in English: digits grouped
// by thousands.
std::string decimal(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0)
            grouped.insert(grouped.begin(), ',');
        grouped.insert(grouped.begin(), *it);
        ++count;
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::optional<double> number(OsValue const& value)
{
    if (auto const* text = value.ifString()) {
        // The float value of a string: leading number, 0 when none.
        char* end = nullptr;
        double parsed = std::strtod(text->c_str(), &end);
        return std::isfinite(parsed) ? parsed : 0.0;
    }
    if (value.isInteger() || value.isReal())
        return value.realValue();
    return std::nullopt;
}
}

void RDBookProgressController::preWarmWithAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider)
{
    std::lock_guard lock(RDBookProgressControllerDetail::sharedLock);
    if (!RDBookProgressControllerDetail::shared)
        RDBookProgressControllerDetail::shared = create(provider);
}

std::shared_ptr<RDBookProgressController> RDBookProgressController::sharedController()
{
    std::lock_guard lock(RDBookProgressControllerDetail::sharedLock);
    return RDBookProgressControllerDetail::shared;
}

std::shared_ptr<RDBookProgressController> RDBookProgressController::create(std::shared_ptr<PLAnnotationProvider> const& provider)
{
    auto controller = std::shared_ptr<RDBookProgressController>(new RDBookProgressController);
    controller->m_annotationProvider = provider;
    return controller;
}

void RDBookProgressController::progressStringForLibraryAsset(RDLibraryAsset const& asset, Completion completion)
{
    auto controller = sharedController();
    auto provider = controller ? controller->annotationProvider() : nullptr;
    if (!controller || !provider) {
        if (completion)
            completion({});
        return;
    }
    // The user-side context may only be used on its queue: the book text is
    // computed there; an audiobook's text completes later on its own.
    provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        controller->_progressStringForLibraryAsset(asset, context, completion);
    });
}

void RDBookProgressController::progressStringForLibraryAsset(RDLibraryAsset const& asset,
    std::shared_ptr<OsManagedObjectContext> const& annotationMOC, Completion completion)
{
    auto controller = sharedController();
    if (!controller) {
        if (completion)
            completion({});
        return;
    }
    controller->_progressStringForLibraryAsset(asset, annotationMOC, std::move(completion));
}

double RDBookProgressController::progressFromAnnotationValues(OsValue const& readingProgress, OsValue const& highWaterMark)
{
    auto value = RDBookProgressControllerDetail::number(readingProgress);
    if (!value)
        value = RDBookProgressControllerDetail::number(highWaterMark);
    if (!value)
        return DBL_MAX;
    float clamped = float(std::clamp(*value, 0.0, 1.0));
    return double(clamped);
}

double RDBookProgressController::_progressForAssetID(std::string const& assetID, std::shared_ptr<OsManagedObjectContext> const& moc) const
{
    if (!moc)
        return 0;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::predicateForGlobalAnnotationWithAssetID(assetID));
    request.setPropertiesToFetch({ kPLAnnotationReadingProgressHighWaterMark, kPLAnnotationReadingProgress });
    request.setResultType(OsFetchRequestResultType::Dictionary);
    auto results = moc->executeFetchRequestForDictionaries(request);
    if (!results) {
        OsLog::defaultLog().error("RDBookProgressController: annotation fetch failed: {}", results.error().description());
        return 0;
    }
    if (results->size() != 1)
        return 0;
    auto const& entry = results->front();
    auto const* progress = entry.find(kPLAnnotationReadingProgress);
    auto const* highWater = entry.find(kPLAnnotationReadingProgressHighWaterMark);
    return progressFromAnnotationValues(progress ? *progress : OsValue(), highWater ? *highWater : OsValue());
}

std::string RDBookProgressController::bookProgressText(bool isNew, double p)
{
    using namespace RDBookProgressControllerDetail;
    if (isNew)
        return localized("New");
    if (p < 0 || p > 1)
        return {};
    if (p < 0.01 || std::fabs(p - 0.01) < 0.005)
        return localized("Just started");
    if (std::fabs(p - 1) < 0.005)
        return localized("Finished");
    // Percent style without fraction digits rounds half to even.
    double percent = std::nearbyint(p * 100);
    return format(localized("%@ read"), { decimal(int64_t(percent)) + "%" });
}

std::string RDBookProgressController::audiobookProgressText(bool isNew, double remaining, double duration, double rate)
{
    using namespace RDBookProgressControllerDetail;
    if (isNew)
        return localized("New");
    double read = 1 - remaining / std::max(duration, 1.0);
    if (read <= 0.01)
        return localized("Just started");
    double secondsLeft = std::round(std::fabs(remaining / rate));
    int64_t totalMinutes = int64_t(std::ceil(secondsLeft / 60));
    int64_t hours = totalMinutes / 60;
    int64_t minutes = totalMinutes - 60 * hours;
    if (!hours && !minutes)
        return localized("Finished");
    if (hours >= 1 && minutes >= 1)
        return format(localized("%@ hr, %@ min left"), { decimal(hours), decimal(minutes) });
    if (!hours)
        return format(localized("%@ min left"), { decimal(minutes) });
    return format(localized("%@ hr left"), { decimal(hours) });
}

double RDBookProgressController::storedPlaybackRate()
{
    auto value = OsUserDefaults::standardUserDefaults()->objectForKey("PLAudioBookNowPlayingViewControllerPlaybackRateUserDefaultsKey");
    if (value.isNumber()) {
        float rate = float(value.realValue());
        if (rate > 0)
            return rate;
    }
    return 1.0;
}

void RDBookProgressController::_progressStringForLibraryAsset(RDLibraryAsset const& asset,
    std::shared_ptr<OsManagedObjectContext> const& annotationMOC, Completion completion)
{
    bool isNew = asset.isNew;
    if (asset.isSample) {
        if (completion)
            completion(RDBookProgressControllerDetail::localized("Sample"));
        return;
    }
    if (asset.isAudiobook()) {
        RDMediaLibraryCache::sharedInstance()->fetchAssetsWithIDs({ asset.assetID }, asset.isCloud ? 1 : 0,
            [isNew, completion = std::move(completion)](std::vector<RDMediaLibraryAsset> found) {
                std::string text;
                if (!found.empty() && found.front().collection) {
                    auto const& media = found.front();
                    auto const& collection = *media.collection;
                    double remaining = media.isCloudAsset ? collection.cloudTimeRemaining : collection.localTimeRemaining;
                    double duration = media.isCloudAsset ? collection.cloudDuration : collection.localDuration;
                    text = audiobookProgressText(isNew, remaining, duration, storedPlaybackRate());
                }
                if (completion)
                    completion(text);
            });
        return;
    }
    double progress = _progressForAssetID(asset.assetID, annotationMOC);
    if (completion)
        completion(bookProgressText(isNew, progress));
}
