// Which book the store shows as the current book, and keeping it loaded
// hidden when its page is to be shown.
#include "RDMinifiedFlowController.h"

#include "HXAssertionReporting.h"
#include "HXCacheManager.h"
#include "MWUIAsset.h"
#include "RDAssetPresentingViewController.h"
#include "RDCurrentBookProvider.h"
#include "RDLastOpenBookManager.h"
#include "RDLibrary.h"
#include "RDRecentBooksProvider.h"

#include "OsApplication.h"
#include "OsDispatch.h"
#include "OsLog.h"

#include <algorithm>
#include <cmath>

namespace RDMinifiedCurrentBookDetail {
OsLog const& trackingLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

std::string presenterID(RDMinifiedAssetPresenterRef const& presenter)
{
    return presenter ? presenter->minifiedAssetPresenterAssetID() : std::string();
}

MWUIAsset assetAt(OsArray const& assets, size_t index)
{
    if (index >= assets.size() || !assets[index].isDictionary())
        return {};
    return MWUIAsset::initWithDictionary(assets[index].dictionaryValue());
}

bool isSupplementalContent(MWUIAsset const& asset)
{
    auto const* value = asset.toDictionary().find(MWUIAssetKeyIsSupplementalContent);
    return value && value->boolValue();
}

std::optional<std::string> nonEmpty(std::string value)
{
    return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
}

void finish(std::function<void()> const& completion)
{
    if (completion)
        completion();
}
}

using namespace RDMinifiedCurrentBookDetail;

void RDMinifiedFlowController::setShouldIgnoreCurrentBookNotifications(bool ignore)
{
    m_shouldIgnoreCurrentBookNotifications = ignore;
    if (ignore) {
        trackingLog().info("Begin ignoring current book update notifications.");
        return;
    }
    trackingLog().info("End ignoring current book update notifications.");
    if (auto kept = std::exchange(m_ignoredCurrentBookNotification, std::nullopt))
        recentBooksProviderChanged(*kept);
}

bool RDMinifiedFlowController::shouldHandleCurrentBookNotification(std::string const& assetID)
{
    auto delegate = m_delegate.lock();
    auto presented = delegate ? delegate->minifiedFlowControllerPresentedAssetID() : std::nullopt;
    if (m_shouldIgnoreCurrentBookNotifications) {
        trackingLog().info("Ignoring recent books provider notification during book open.");
        return false;
    }
    if (presented.value_or(std::string()).empty() && !assetID.empty())
        return true;
    trackingLog().info(!assetID.empty() ? "We currently have a presented asset, skipping current book logic."
                                        : "No asset provided so no current book set up.");
    return false;
}

void RDMinifiedFlowController::currentBooksProviderChanged(OsNotification const& notification)
{
    setShouldIgnoreCurrentBookNotifications(false);
    recentBooksProviderChanged(notification);
}

void RDMinifiedFlowController::recentBooksProviderChanged(OsNotification const& notification)
{
    auto const* assets = notification.userInfo.find(RDRecentBooksProviderAssetsKey);
    if (!assets || !assets->isArray()) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "assets", "Invalid parameter not satisfying: assets");
        return;
    }
    OsDispatchQueue::main()->async([weak = weakAs<RDMinifiedFlowController>(), notification, list = assets->arrayValue()] {
        auto self = weak.lock();
        if (!self)
            return;
        self->cleanLastKnownCurrentBookIfNecessary(list);
        auto first = assetAt(list, 0);
        auto assetID = first.assetID();
        if (!assetID.empty() && isSupplementalContent(first)) {
            // Supplemental content never stays in the recent list.
            if (auto library = std::dynamic_pointer_cast<RDLibrary>(self->libraryAssetProvider())) {
                library->performBlockOnWorkerQueue(
                    [assetID](RDLibraryManagedObjectContext& context) { context.setDifferentIsTrackedAsRecent(assetID, false); });
            }
        }
        if (!self->shouldHandleCurrentBookNotification(assetID)) {
            self->m_ignoredCurrentBookNotification = notification;
            return;
        }
        trackingLog().info("No book presented, setting up for new current book.");
        auto current = self->m_currentBookAssetPresenter;
        bool same = current && presenterID(current) == assetID;
        auto application = OsApplication::sharedApplication();
        bool canShowSpread = self->m_canShowSpreadForAsset ? self->m_canShowSpreadForAsset(assetID)
                                                           : RDLastOpenBookManager::sharedInstance()->canShowSpreadForAsset(assetID);
        bool cover = (application && application->launchedToTest()) || !canShowSpread;
        bool auxiliary = self->assetIsPresentedOnAuxiliaryCanvas(assetID);
        self->m_environmentMonitor->currentBookDidChangeToAssetID(cover || auxiliary ? std::nullopt : std::optional<std::string>(assetID));
        if (!same && current && !current->minifiedAssetPresenterIsAudiobook() && !self->multiWindowEnabled()) {
            trackingLog().info("Closing previous minified presenter as we are showing the cover.");
            self->closeMinifiedPresenter(current, false, {});
            self->m_currentBookAssetPresenter = nullptr;
        }
        if (cover || auxiliary) {
            trackingLog().info("Presenting current book as cover. Current book is not considered active, the book is not local, or most recent "
                               "book is not the last known current book.");
            self->m_currentBookProvider->setCurrentSnapshot(nullptr, std::nullopt);
            return;
        }
        trackingLog().info("Presenting current book spread.");
        if (same) {
            trackingLog().info("Book already presented minified. Done.");
            return;
        }
        trackingLog().info("New presented needed.");
        self->presenterOpenCurrentBookForSnapshottingWithAssetID(assetID);
    });
}

void RDMinifiedFlowController::cleanLastKnownCurrentBookIfNecessary(OsArray const& assets)
{
    auto last = RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID();
    if (!last || last->empty())
        return;
    bool found = std::ranges::any_of(assets, [&](OsValue const& value) {
        return value.isDictionary() && MWUIAsset::initWithDictionary(value.dictionaryValue()).assetID() == *last;
    });
    OsDispatchQueue::performOnMain([weak = weakAs<RDMinifiedFlowController>(), last = *last, found] {
        auto self = weak.lock();
        auto provider = self ? self->libraryAssetProvider() : RDLibrary::defaultLibrary();
        auto asset = provider ? provider->libraryAssetOnMainQueueWithAssetID(last) : std::nullopt;
        if (!found || (asset && asset->isSupplementalContent)) {
            trackingLog().info("Current book is not found in the recent books list or has became ASC. Clearing it.");
            RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
        }
    });
}

void RDMinifiedFlowController::presenterOpenCurrentBookForSnapshottingWithAssetID(std::string const& assetID)
{
    if (m_currentBookAssetPresenter || assetID.empty())
        return;
    trackingLog().info("Preparing {} as current book.", OsPrivate(assetID));
    // A password-protected PDF loading hidden must not ask for its password.
    OsDictionary options { { "PLPDFOptionsSuppressPasswordDialogKey", true } };
    auto provider = libraryAssetProvider();
    auto asset = provider ? provider->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
    if (asset && !asset->isAudiobook() && asset->isLocal() && !multiWindowEnabled()) {
        auto answered = [weak = weakAs<RDMinifiedFlowController>(), assetID](RDMinifiedAssetPresenterRef presenter) {
            OsDispatchQueue::main()->async([weak, assetID, presenter] {
                auto self = weak.lock();
                if (!self)
                    return;
                if (!presenter) {
                    trackingLog().info("Minified asset presenter was missing.");
                    self->updateSnapshotForCurrentBookWithCompletion({});
                    return;
                }
                RDAssetPresentingViewController::startingOpenOfMinifedCurrentBook(assetID);
                self->minifiedPresenterPrepareToOpen(presenter, false, [weak, presenter] {
                    if (auto self = weak.lock())
                        self->minifiedPresenterOpen(presenter);
                });
                self->addPresenterViewControllerToSnapshotContainer(presenter, true, [weak] {
                    if (auto self = weak.lock())
                        self->updateSnapshotForCurrentBookWithCompletion({});
                });
            });
        };
        if (m_factory.presenterWithLibraryAsset)
            m_factory.presenterWithLibraryAsset(*asset, options, sharedAs<RDMinifiedFlowController>(), std::move(answered));
        else
            answered(nullptr);
        return;
    }
    trackingLog().info("Short circuit minified asset presenter preload for audio or non-local book snapshotting.");
    updateSnapshotForCurrentBookWithCompletion({});
    updateCoverForCurrentBookWithBook(asset);
}

void RDMinifiedFlowController::minifiedPresenterUpdateCurrentBookWithCompletion(std::function<void()> completion)
{
    auto spread = nonEmpty(RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID());
    if (m_environmentMonitor->currentAssetID() != spread)
        m_environmentMonitor->currentBookDidChangeToAssetID(spread);
    // The presenter stays among the minified presenters.
    m_currentBookAssetPresenter = nullptr;
    m_environmentMonitor->currentBookDidChangeToAssetID(std::nullopt);
    m_currentBookProvider->setCurrentSnapshot(nullptr, std::nullopt);
    RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenedSpreadID();
    finish(completion);
}

void RDMinifiedFlowController::minifiedPresenterUpdateCurrentBookWithCompletion(std::function<void()> completion,
    std::shared_ptr<PLAssetSnapshot const> snapshot)
{
    auto spread = nonEmpty(RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID());
    if (!spread)
        return finish(completion);
    if (m_environmentMonitor->currentAssetID() != spread)
        m_environmentMonitor->currentBookDidChangeToAssetID(spread);
    updateSnapshotForCurrentBook(std::move(snapshot), std::move(completion));
}

void RDMinifiedFlowController::minifiedPresenterWillCloseAsset()
{
    auto const& current = m_environmentMonitor->currentAssetID();
    if (m_currentBookAssetPresenter && current && *current == presenterID(m_currentBookAssetPresenter))
        updateSnapshotForCurrentBook();
}

void RDMinifiedFlowController::updateCoverForCurrentBookWithBook(std::optional<RDLibraryAsset> const& book)
{
    if (!book)
        return;
    auto cache = m_coverCache ? m_coverCache : HXCacheManager::defaultCacheManager();
    auto assetID = book->assetID;
    auto publish = [weak = weakAs<RDMinifiedFlowController>()](bool square) {
        OsDispatchQueue::main()->async([weak, square] {
            if (auto self = weak.lock())
                self->m_currentBookProvider->setSquareCover(square);
        });
    };
    cache->fetchMetadataForIdentifier(assetID, [cache, assetID, publish](std::optional<HXCoverMetadata> metadata) {
        if (metadata && metadata->intrinsicAspectRatio)
            return publish(std::abs(*metadata->intrinsicAspectRatio - 1) < 0.01);
        auto described = BICDescribedImage::describedImageWithIdentifier(assetID, OsSize(32, 32), 0);
        auto request = described;
        request.requestOptions = 2;
        request.priority = 3;
        cache->fetchCGImageFor(described, request, 30, false, [publish](std::optional<BICDescribedImage> result) {
            if (!result || !result->image || result->image->isEmpty())
                return;
            auto size = result->image->size();
            publish(std::abs(size.width - size.height) < 0.01);
        });
    });
}

bool RDMinifiedFlowController::assetIsPresentedOnAuxiliaryCanvas(std::string const& assetID) const
{
    return m_auxiliaryCanvasQuery && m_auxiliaryCanvasQuery(assetID);
}
