// Pictures of the current book's page for the store's current-book card:
// taken from the hidden reader, treated as an open book, stored and handed
// to the current-book provider.
#include "RDMinifiedFlowController.h"

#include "BEFeatures.h"
#include "HXGeometry.h"
#include "LYUImageFilter.h"
#include "MWUITemplate.h"
#include "PLAssetSnapshottingViewController.h"
#include "PLAssetViewController.h"
#include "QXJThemePage.h"
#include "RDAssetPresentingViewController.h"
#include "RDCurrentBookProvider.h"
#include "RDMinifiedSnapshotInfo.h"
#include "RDOpenSnapshotEffects.h"
#include "RDSnapshotManager.h"

#include "OsClock.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsRunLoop.h"

#include <atomic>
#include <mutex>

namespace RDMinifiedSnapshotsDetail {
OsLog const& snapshotLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

// One lock for the whole process: one treatment runs at a time, whichever
// controller started it.
std::mutex& filterOperationLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::string presenterAssetID(RDMinifiedAssetPresenterRef const& presenter)
{
    return presenter ? presenter->minifiedAssetPresenterAssetID() : std::string();
}

OsValue colorOption(std::optional<OsColor> const& color)
{
    if (!color)
        return OsValue();
    return OsValue(OsArray { OsValue(color->red), OsValue(color->green), OsValue(color->blue), OsValue(color->alpha) });
}

std::string insetsText(OsEdgeInsets insets)
{
    return "{" + std::to_string(insets.top) + ", " + std::to_string(insets.left) + ", " + std::to_string(insets.bottom) + ", "
        + std::to_string(insets.right) + "}";
}

void done(std::function<void()> const& completion)
{
    if (completion)
        completion();
}
}

using namespace RDMinifiedSnapshotsDetail;

// Obtaining a snapshot ----------------------------------------------------------------------

void RDMinifiedFlowController::snapshotImageForCurrentBookWithCompletion(SnapshotCompletion completion)
{
    snapshotImageForCurrentBookWithTreatmentApplied(false, OsSize(), false, std::move(completion));
}

void RDMinifiedFlowController::snapshotImageForCurrentBookWithTreatmentApplied(bool treat, OsSize scaledSize, bool useLatestSnapshot,
    SnapshotCompletion completion)
{
    auto presenter = m_currentBookAssetPresenter;
    auto const& monitored = m_environmentMonitor->currentAssetID();
    if (!presenter || !monitored || *monitored != presenterAssetID(presenter)) {
        snapshotLog().info("Skipping snapshot generation. asset presenter: {}, currentAsssetID: {}, minifiedAssetID: {}",
            OsPublic(presenter ? "present" : "(null)"), OsPrivate(monitored.value_or("(null)")), OsPrivate(presenterAssetID(presenter)));
        return completion(nullptr, PLAssetSnapshotLocationWhenBookCover);
    }
    auto provider = libraryAssetProvider();
    auto book = provider ? provider->libraryAssetOnMainQueueWithAssetID(presenterAssetID(presenter)) : std::nullopt;
    presenter->minifiedAssetPresenterAssetViewControllerFuture([weak = weakAs<RDMinifiedFlowController>(), book, treat, scaledSize,
                                                                   useLatestSnapshot, completion](std::shared_ptr<PLAssetViewController> reader) {
        if (!reader)
            return completion(nullptr, std::nullopt);
        auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader);
        // A reader that cannot be pictured gets the answer of a missing one.
        if (!snapshotting)
            return completion(nullptr, std::nullopt);
        auto step = [weak, reader, snapshotting, book, treat, scaledSize, useLatestSnapshot, completion] {
            if (!snapshotting->snapshotAllowed()) {
                snapshotLog().info("Skipping snapshot generation: not allowed.");
                return completion(nullptr, PLAssetSnapshotLocationWhenBookCover);
            }
            auto self = weak.lock();
            if (!self)
                return completion(nullptr, std::nullopt);
            auto manager = self->snapshotManager();
            auto answer = [weak, reader, treat, scaledSize, completion](std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<OsError>) {
                OsDispatchQueue::performOnMain([weak, reader, snapshot, treat, scaledSize, completion] {
                    auto self = weak.lock();
                    if (!self)
                        return completion(nullptr, std::nullopt);
                    self->gotSnapshot(snapshot, treat, scaledSize, reader, completion);
                });
            };
            manager->fetchPrimarySnapshotOfViewController(snapshotting, 0, book,
                [manager, snapshotting, book, useLatestSnapshot, answer](std::shared_ptr<PLAssetSnapshot const> stored, std::optional<OsError> error) {
                    if (stored)
                        return answer(stored, error);
                    if (useLatestSnapshot && snapshotting->respondsToLatestSnapshot()) {
                        if (auto latest = snapshotting->latestSnapshot(); latest && latest->hasImage())
                            return answer(latest, error);
                    }
                    OsDispatchQueue::performOnMain(
                        [manager, snapshotting, book, answer] { manager->snapshotOfViewController(snapshotting, 0, book, true, answer); });
                });
        };
        if (snapshotting->respondsToPerformWhenReadyForSnapshot() && snapshotting->snapshotAllowed())
            snapshotting->performWhenReadyForSnapshot(step);
        else
            step();
    });
}

// Treating a snapshot --------------------------------------------------------------------------

void RDMinifiedFlowController::gotSnapshot(std::shared_ptr<PLAssetSnapshot const> snapshot, bool treat, OsSize scaledSize,
    std::shared_ptr<PLAssetViewController> const& viewController, SnapshotCompletion completion)
{
    auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(viewController);
    // A cancelled treatment and its late rendering must not both answer.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto answer = [snapshotting, completion, answered](std::shared_ptr<PLAssetSnapshot const> result) {
        if (answered->exchange(true))
            return;
        if (result)
            completion(result, snapshotting ? snapshotting->currentLocationForSnapshot() : std::nullopt);
        else
            completion(nullptr, std::nullopt);
    };
    if (!snapshot)
        return answer(nullptr);

    std::optional<OsColor> pageColor;
    bool dark = false;
    if (BEFeatures::readingExperienceImprovementsEnabled()) {
        pageColor = snapshot->pageColor;
        dark = pageColor && pageColor->relativeLuminance() < 0.18;
    } else if (auto theme = QXJThemePage::themeForStyle(snapshot->appearanceStyle)) {
        auto view = viewController ? viewController->assetViewControllerViewController() : nullptr;
        auto traits = view ? std::optional<OsTraitCollection>(view->view()->traitCollection()) : std::nullopt;
        pageColor = theme->backgroundColorForTraitEnvironment(traits ? &*traits : nullptr);
        dark = theme->isNight(nullptr);
    }
    std::string identifier = dark ? "spread::night" : "spread";
    auto filter = treat ? MWUITemplate::manager()->filterRegistry().imageFilterWithIdentifier(identifier) : nullptr;
    if (!treat || !filter || !snapshot->hasImage())
        return answer(snapshot);

    auto contentInsets = RDOpenSnapshotEffects::snapshotEffectContentInsetsWithSpine(snapshot->snapshotTreatment == 1);
    OsSize inner(scaledSize.width - contentInsets.left - contentInsets.right, scaledSize.height - contentInsets.top - contentInsets.bottom);
    OsSize imageSize = snapshot->image->size();
    double scale = OsSizeScaleThatFitsInOsSize(imageSize, inner);
    // A size too small for the treatment leaves nothing to draw.
    if (!(scale > 0))
        return answer(snapshot);

    OsDictionary options;
    options.set("RDOpenSnapshotEffectsOptionCoverColor", colorOption(snapshot->coverColor));
    options.set("RDOpenSnapshotEffectsOptionSnapshotTreatment", OsValue(snapshot->snapshotTreatment));
    options.set(RDOpenSnapshotEffectsOptionTreatmentScale, OsValue(scale));
    options.set("RDOpenSnapshotEffectsOptionsPageColor", colorOption(pageColor));

    auto operation = filter->newOperationWithImage(snapshot->image->bitmap(), OsSize(scaledSize.width / scale, scaledSize.height / scale),
        snapshot->image->scale(), LYUPriorityDefault, options, false, std::string(),
        [weak = weakAs<RDMinifiedFlowController>(), snapshot, answer](LYUImageFilterOperation& finished, std::optional<LYUImageFilterResult> result) {
            if (auto self = weak.lock())
                self->endFilterOperation(finished.sharedAs<LYUImageFilterOperation>());
            std::shared_ptr<PLAssetSnapshot const> treated;
            if (result && result->bitmap) {
                auto image = OsImage::imageWithBitmap(result->bitmap, result->contentsScale);
                auto contentRect = OsRect(OsPoint(), image.size()).insetBy(result->insetImageAlignmentRectInsets.value_or(result->contentInsets));
                OsRect untreated(OsPoint(), snapshot->image->size());
                std::map<PLAssetSnapshotLocation, OsRect> zoomRects;
                for (auto const& [location, rect] : snapshot->zoomRects)
                    zoomRects[location] = HXRectByApplyingNormalizedInsets(contentRect, HXNormalizedInsetsForRects(rect, untreated));
                treated = std::make_shared<PLAssetSnapshot const>(snapshot->snapshotWithUpdateImage(image, result->contentInsets, std::move(zoomRects)));
            }
            OsDispatchQueue::main()->async([answer, treated, snapshot] { answer(treated ? treated : snapshot); });
        });
    if (!operation)
        return answer(snapshot);
    // A treatment cancelled by a newer request still answers its own, untreated.
    operation->setCancellationHandler([answer, snapshot] { OsDispatchQueue::main()->async([answer, snapshot] { answer(snapshot); }); });
    startFilterOperation(operation);
}

void RDMinifiedFlowController::startFilterOperation(std::shared_ptr<LYUImageFilterOperation> const& operation)
{
    std::shared_ptr<LYUImageFilterOperation> previous;
    {
        std::lock_guard lock(filterOperationLock());
        previous = std::exchange(m_currentBookFilterOperation, operation);
    }
    if (previous && previous != operation)
        previous->cancel();
    if (operation)
        operation->start();
}

void RDMinifiedFlowController::endFilterOperation(std::shared_ptr<LYUImageFilterOperation> const& operation)
{
    std::lock_guard lock(filterOperationLock());
    if (m_currentBookFilterOperation == operation)
        m_currentBookFilterOperation = nullptr;
}

std::shared_ptr<LYUImageFilterOperation> RDMinifiedFlowController::currentBookFilterOperation() const
{
    std::lock_guard lock(filterOperationLock());
    return m_currentBookFilterOperation;
}

// Publishing ------------------------------------------------------------------------------------

std::shared_ptr<OsTimer> RDMinifiedFlowController::startGeneratingTimer()
{
    return OsTimer::scheduledTimer(OsSeconds(0.5), false, [weak = weakAs<RDMinifiedFlowController>()](OsTimer&) {
        if (auto self = weak.lock())
            self->m_currentBookProvider->updateGeneratingCurrentBookSnapshot(true);
    });
}

void RDMinifiedFlowController::updateSnapshotForCurrentBookWithCompletion(std::function<void()> completion)
{
    snapshotLog().info("Generating snapshot for current book.");
    auto timer = startGeneratingTimer();
    snapshotImageForCurrentBookWithCompletion(
        [weak = weakAs<RDMinifiedFlowController>(), timer, completion](std::shared_ptr<PLAssetSnapshot const> snapshot,
            std::optional<PLAssetSnapshotLocation> const&) {
            OsDispatchQueue::performOnMain([weak, timer, completion, snapshot] {
                auto self = weak.lock();
                if (!self) {
                    timer->invalidate();
                    return done(completion);
                }
                snapshotLog().debug("Generated snapshot {}. alignmentRectInsets = {}", OsPublic(snapshot && snapshot->hasImage() ? "image" : "(null)"),
                    OsPublic(insetsText(snapshot ? snapshot->alignmentRectInsets : OsEdgeInsets {})));
                auto provider = self->libraryAssetProvider();
                auto spread = RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID();
                auto book = provider && !spread.empty() ? provider->libraryAssetOnMainQueueWithAssetID(spread) : std::nullopt;
                if (!snapshot)
                    self->updateCoverForCurrentBookWithBook(book);
                self->m_currentBookProvider->setCurrentSnapshot(snapshot, book);
                timer->invalidate();
                self->m_currentBookProvider->updateGeneratingCurrentBookSnapshot(false);
                done(completion);
            });
        });
}

void RDMinifiedFlowController::updateSnapshotForCurrentBook(std::shared_ptr<PLAssetSnapshot const> snapshot, std::function<void()> completion)
{
    snapshotLog().info("Updating snapshot for current book.");
    auto timer = startGeneratingTimer();
    auto presenter = m_currentBookAssetPresenter;
    auto const& monitored = m_environmentMonitor->currentAssetID();
    if (!presenter || !snapshot || !monitored || snapshot->assetID != *monitored || *monitored != presenterAssetID(presenter)) {
        timer->invalidate();
        return done(completion);
    }
    auto provider = libraryAssetProvider();
    auto book = provider ? provider->libraryAssetOnMainQueueWithAssetID(presenterAssetID(presenter)) : std::nullopt;
    presenter->minifiedAssetPresenterAssetViewControllerFuture(
        [weak = weakAs<RDMinifiedFlowController>(), snapshot, book, timer, completion](std::shared_ptr<PLAssetViewController> reader) {
            auto self = weak.lock();
            auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader);
            if (!self || !snapshotting) {
                OsDispatchQueue::performOnMain([timer] { timer->invalidate(); });
                return done(completion);
            }
            self->snapshotManager()->saveSnapshot(snapshot, snapshotting, book, true,
                [weak, timer, completion](std::shared_ptr<PLAssetSnapshot const> saved) {
                    OsDispatchQueue::main()->async([weak, timer, completion, saved] {
                        timer->invalidate();
                        auto self = weak.lock();
                        if (!self)
                            return done(completion);
                        auto provider = self->libraryAssetProvider();
                        auto spread = RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID();
                        auto book = provider && !spread.empty() ? provider->libraryAssetOnMainQueueWithAssetID(spread) : std::nullopt;
                        self->m_currentBookProvider->setCurrentSnapshot(saved, book);
                        self->m_currentBookProvider->updateGeneratingCurrentBookSnapshot(false);
                        snapshotLog().info("Saved snapshot to current book.");
                        done(completion);
                    });
                });
        });
}

// What the store asks ------------------------------------------------------------------------------

std::shared_ptr<MWUIAssetSnapshotInfo> RDMinifiedFlowController::currentBookSnapshotInfo()
{
    auto reader = m_currentBookAssetPresenter ? m_currentBookAssetPresenter->minifiedAssetPresenterAssetViewControllerIfAvailable() : nullptr;
    auto snapshot = m_currentBookProvider->currentSnapshot();
    if (!reader || !snapshot)
        return nullptr;
    auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader);
    return RDMinifiedSnapshotInfo::initWithSnapshot(snapshot, snapshotting ? snapshotting->currentLocationForSnapshot() : std::nullopt);
}

void RDMinifiedFlowController::currentBookSnapshotScaledSize(OsSize size, ScaledSnapshotCompletion completion)
{
    snapshotImageForCurrentBookWithTreatmentApplied(true, size, true, std::move(completion));
}

bool RDMinifiedFlowController::applicationIsInactive() const
{
    return m_applicationInactiveQuery && m_applicationInactiveQuery();
}

void RDMinifiedFlowController::snapshotEnvironmentMonitorSnapshotWasInvalidated(RDBookSnapshotEnvironmentMonitor&)
{
    snapshotLog().info("Snapshot environment was invalidated.");
    OsDispatchQueue::performOnMain([weak = weakAs<RDMinifiedFlowController>()] {
        auto self = weak.lock();
        if (!self)
            return;
        auto presenter = self->m_currentBookAssetPresenter;
        auto reader = presenter ? presenter->minifiedAssetPresenterAssetViewControllerIfAvailable() : nullptr;
        auto snapshotting = std::dynamic_pointer_cast<PLAssetSnapshottingViewController>(reader);
        if (snapshotting && snapshotting->isAssetSnapshotEnabled() && !self->applicationIsInactive()) {
            snapshotLog().info("Snapshoting asset VC due to environment change.");
            self->updateSnapshotForCurrentBookWithCompletion({});
        } else {
            snapshotLog().info("Skipping snapshot due to asset VC not currently snapshotable.");
        }
    });
}
