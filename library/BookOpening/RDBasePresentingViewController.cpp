#include "RDBasePresentingViewController.h"

#include "PLHelper.h"
#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "HXBookReadingTimeTracker.h"
#include "RDAssetPresentingFilePresenter.h"
#include "RDAssetPresentingViewController.h"
#include "RDMinifiedFlowController.h"
#include "RDLastOpenBookManager.h"
#include "RDLibrary.h"
#include "RDLibraryManagedObjectContext.h"
#include "ReadingActivityService.h"
#include "ServiceCenter.h"
#include "YTEventReporter.h"

#include "OsApplication.h"
#include "OsColor.h"
#include "OsUUID.h"
#include "OsDispatch.h"
#include "OsEvent.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsNotificationCenter.h"
#include "OsView.h"

#include <algorithm>

namespace RDBasePresentingDetail {
OsLog const& currentBookLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

double& openEventThreshold()
{
    static double seconds = 2;
    return seconds;
}

constexpr char const* closeBookAction = "rdCloseBook:";
}

double RDBasePresentingViewController::timeThresholdForOpenEvent()
{
    return RDBasePresentingDetail::openEventThreshold();
}

void RDBasePresentingViewController::setTimeThresholdForOpenEvent(double seconds)
{
    RDBasePresentingDetail::openEventThreshold() = seconds;
}

RDBasePresentingViewController::~RDBasePresentingViewController()
{
    if (m_successfullyOpenedTimer)
        m_successfullyOpenedTimer->invalidate();
}

void RDBasePresentingViewController::setUpWithAssetViewController(std::string assetID, std::shared_ptr<PLAssetViewController> assetViewController,
    std::shared_ptr<PLHelper> helper, RDLibraryAssetProvider const* provider)
{
    RDAssetPresentingViewController::registerDefaultsIfNeeded();
    m_assetID = std::move(assetID);
    m_assetViewController = std::move(assetViewController);
    m_assetHelper = std::move(helper);
    m_libraryAssetProvider = provider;
    setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
    registerAction(RDBasePresentingDetail::closeBookAction, [weak = weakAs<RDBasePresentingViewController>()](std::shared_ptr<OsObject> const&) {
        if (auto self = weak.lock())
            self->requestClose(true);
    });
}

void RDBasePresentingViewController::setAssetState(int64_t state)
{
    if (m_assetState == state)
        return;
    m_assetState = state;
    m_stateHistory.push_back(state);
}

void RDBasePresentingViewController::viewDidLoad()
{
    view()->setBackgroundColor(OsColor::systemBackgroundColor());
    view()->setAccessibilityIdentifier("RDAssetPresentingView");
    if (!m_assetViewController)
        return;
    m_assetViewController->setAssetViewControllerDelegate(weakAs<RDBasePresentingViewController>());
    if (auto reader = m_assetViewController->assetViewControllerViewController()) {
        addChildViewController(reader);
        reader->view()->setFrame(view()->bounds());
        view()->addSubview(reader->view());
        reader->didMoveToParentViewController(sharedAs<OsViewController>());
    }
}

void RDBasePresentingViewController::viewDidLayoutSubviews()
{
    if (!m_assetViewController)
        return;
    if (auto reader = m_assetViewController->assetViewControllerViewController(); reader && reader->isViewLoaded())
        reader->view()->setFrame(view()->bounds());
}

void RDBasePresentingViewController::viewWillAppear(bool animated)
{
    if (m_stateShouldOpen && m_assetViewController) {
        startBookSuccessfullyOpenedTimer();
        willOpenBookAnimated(animated);
    }
}

void RDBasePresentingViewController::viewDidAppear(bool animated)
{
    if (m_assetState == RDAssetPresentingStateOpening)
        didOpenBookAnimated(animated);
    if (parentViewController() || presentingViewController())
        m_stateShouldOpen = false;
}

void RDBasePresentingViewController::viewDidDisappear(bool)
{
    if (m_assetState == RDAssetPresentingStateOpen || m_assetState == RDAssetPresentingStateOpening)
        closeBook();
}

void RDBasePresentingViewController::willOpenBookAnimated(bool animated)
{
    m_deferredURLOpenRequests.emplace();
    setAssetState(RDAssetPresentingStateOpening);
    if (m_libraryAssetProvider) {
        if (auto asset = m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID))
            m_isSupplementalContent = asset->isSupplementalContent;
    }
    m_filePresenter = RDAssetPresentingFilePresenter::initWithViewController(sharedAs<RDBasePresentingViewController>());
    m_assetViewController->assetViewControllerWillOpen(animated);
}

std::shared_ptr<RDMinifiedPresenting> RDBasePresentingViewController::minifiedPresenter() const
{
    if (m_minifiedPresenterWasSet)
        return m_minifiedPresenter.lock();
    auto manager = RDAppDelegate::sceneManager();
    return manager ? manager->minifiedFlowController() : nullptr;
}

void RDBasePresentingViewController::dismissAnimatedImmediate(bool animated, bool)
{
    if (auto presenting = presentingViewController())
        presenting->dismissViewController(animated, {});
    else if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
}

bool RDBasePresentingViewController::shouldTrackReadingSession() const
{
    if (!m_successfullyOpened || m_assetID.empty() || m_isSupplementalContent)
        return false;
    auto asset = m_libraryAssetProvider ? m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(m_assetID) : std::nullopt;
    if (asset && (asset->isAudiobook() || asset->dataSourceIdentifier == "com.kestrane.folira.RDLibraryDataSourceOpenInPlace"))
        return false;
    return true;
}

void RDBasePresentingViewController::beginReadingSessionForEventType(int64_t eventType)
{
    if (eventType != 0 && eventType != 4) {
        RDBasePresentingDetail::currentBookLog().error("Attempted to begin reading session with wrong event: {} for assetID: {}", OsPublic(eventType),
            OsPrivate(m_assetID));
        return;
    }
    if (m_sessionID || !shouldTrackReadingSession())
        return;
    m_sessionID = OsUUID::random().uuidString();
    RDBasePresentingDetail::currentBookLog().notice("Starting reading session for book with assetID: {}", OsPrivate(m_assetID));
    HXBookReadingTimeTracker::sharedInstance()->trackReadingSessionBeganWithAssetID(m_assetID, *m_sessionID, eventType, 1);
}

void RDBasePresentingViewController::endReadingSessionForEventType(int64_t eventType, std::function<void(bool)> completion)
{
    if (!m_assetID.empty() && m_sessionID && shouldTrackReadingSession()) {
        RDBasePresentingDetail::currentBookLog().notice("Ending reading session for book with assetID: {}", OsPrivate(m_assetID));
        auto session = *std::exchange(m_sessionID, std::nullopt);
        HXBookReadingTimeTracker::sharedInstance()->trackReadingSessionEndedWithAssetID(m_assetID, session, eventType, 1,
            [completion](bool tracked) {
                if (completion)
                    completion(tracked);
            });
        return;
    }
    if (completion)
        completion(!m_assetID.empty() && m_assetID == RDAssetPresentingViewController::lastKnownSuccessfullyOpenedSpreadID());
}

void RDBasePresentingViewController::didOpenBookAnimated(bool animated)
{
    setAssetState(RDAssetPresentingStateOpen);
    m_assetViewController->assetViewControllerDidOpenAnimated(animated);
    if (auto minified = minifiedPresenter())
        minified->minifiedPresenterDidOpenAssetID(m_assetID);
    sendDeferredURLOpenRequests();
    OsNotificationCenter::defaultCenter()->postNotificationName(RDAssetPresentingBookOpenCompleteNotification);
    if (m_stateFlags & RDAssetPresentingFlagCloseDelayed) {
        m_stateFlags &= ~uint64_t(RDAssetPresentingFlagCloseDelayed);
        requestClose(true);
    }
}

void RDBasePresentingViewController::closeBook()
{
    if (m_sessionID) {
        RDBasePresentingDetail::currentBookLog().notice("Ending reading session due to another asset being opened.");
        endReadingSessionForEventType(2, {});
    }
    // A reader still opening passes through "closing" too.
    setAssetState(RDAssetPresentingStateClosing);
    cancelSuccessfullyOpenedTimerIfNeeded();
    if (m_assetViewController) {
        if (!(m_stateFlags & RDAssetPresentingFlagStateSavedForClose))
            m_assetViewController->saveStateClosing(true);
        m_assetViewController->close();
        m_assetViewController->setAssetViewControllerDelegate({});
    }
    m_deferredURLOpenRequests.reset();
    if (m_stateFlags & RDAssetPresentingFlagClosedWithError) {
        // A reader that failed must not come back at the next launch.
        RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
        RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenedSpreadID();
    } else {
        updateLastOpenBookWithAssetID(std::nullopt);
    }
    if (m_filePresenter) {
        m_filePresenter->deactivate();
        m_filePresenter.reset();
    }
    if (auto minified = minifiedPresenter())
        minified->minifiedPresenterDidCloseAssetID(m_assetID, m_finishedConsuming);
    setAssetState(RDAssetPresentingStateClosed);
    OsNotificationCenter::defaultCenter()->postNotificationName(RDBookDidCloseNotificationName, sharedAs<OsObject>());
    m_stateShouldOpen = true;
}

void RDBasePresentingViewController::requestClose(bool animated)
{
    if (m_assetViewController)
        assetViewControllerWillHideAnimated(*m_assetViewController, animated, false, std::nullopt);
    else if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
}

bool RDBasePresentingViewController::assetViewControllerWillHideAnimated(PLAssetViewController& reader, bool animated, bool finishedConsuming,
    std::optional<OsError> const& error)
{
    m_finishedConsuming = finishedConsuming;
    if (error)
        m_stateFlags |= RDAssetPresentingFlagClosedWithError;
    m_stateFlags |= RDAssetPresentingFlagStateSavedForClose;
    reader.saveStateClosing(true);
    if (m_stateFlags & RDAssetPresentingFlagOpenAnimationRunning) {
        RDBasePresentingDetail::currentBookLog().notice("Asset requested to close but delaying it due to state: {}", OsPublic(int64_t(m_stateFlags)));
        m_stateFlags |= RDAssetPresentingFlagCloseDelayed;
        return true;
    }
    if (auto handler = m_closeHandler.lock())
        handler->handleCloseAssetPresentingViewController(sharedAs<RDBasePresentingViewController>(), animated);
    else
        RDBasePresentingDetail::currentBookLog().notice("Don't need to close asset view controller because it is already disconnected from its scene controller");
    return true;
}

void RDBasePresentingViewController::setFinishedForAssetID(std::string const& assetID, MarkFinishedCompletion completion)
{
    auto finish = [completion = std::move(completion)](MarkFinishedResult result) {
        if (completion)
            completion(result);
    };
    if (assetID.empty())
        return;
    auto library = m_libraryWasSet ? m_library.lock() : RDLibrary::defaultLibrary();
    if (!library) {
        RDBasePresentingDetail::currentBookLog().error("Cannot mark {} finished: no library", OsPublic(assetID));
        OsDispatchQueue::main()->async([finish] { finish(MarkFinishedResult::SaveFailed); });
        return;
    }
    auto service = m_readingActivityService;
    if (!service)
        if (auto delegate = RDAppDelegate::delegate())
            if (auto center = delegate->serviceCenter())
                service = center->registeredService<ReadingActivityService>(ReadingActivityService::serviceIdentifier);
    // The fetch, the change and its save all happen on the worker queue that
    // owns the context; only what follows a kept change goes to the main queue.
    library->performBlockOnWorkerQueue([weakLibrary = std::weak_ptr(library), assetID, service, finish](RDLibraryManagedObjectContext& context) {
        auto asset = context.existingAssetWithID(assetID);
        auto result = MarkFinishedResult::Marked;
        if (!asset)
            result = MarkFinishedResult::NotFound;
        else if (asset->isFinished)
            result = MarkFinishedResult::AlreadyFinished;
        else {
            context.setFinishedStateUserSetsFinished(assetID, OsDate::now());
            auto saving = weakLibrary.lock();
            std::optional<OsError> storeError;
            if (!saving || !saving->saveManagedObjectContext(context, &storeError) || storeError)
                result = MarkFinishedResult::SaveFailed;
            else
                asset = context.existingAssetWithID(assetID);
        }
        OsDispatchQueue::main()->async([assetID, asset, result, service, finish] {
            if (result == MarkFinishedResult::SaveFailed)
                RDBasePresentingDetail::currentBookLog().error("Marking {} finished was not saved", OsPublic(assetID));
            if (result == MarkFinishedResult::Marked) {
                if (service)
                    service->willMarkAssetFinished(assetID, true, asset->dateFinished);
                bool owned = !asset->isSample && !asset->isStoreItem;
                int64_t acquisition = owned ? (asset->storeID.empty() ? 2 : 1) : 0;
                YTEventReporter::sharedInstance()->emitMarkAsFinishedEvent(std::nullopt, assetID, acquisition,
                    YTContentTypeFromAssetType(asset->contentType), 0, asset->seriesType, 0);
            }
            finish(result);
        });
    });
}

void RDBasePresentingViewController::assetViewControllerSetFinishedAndClose(PLAssetViewController& reader, std::string const& assetID)
{
    if (assetID.empty())
        return;
    setFinishedForAssetID(assetID);
    assetViewControllerWillHideAnimated(reader, true, false, std::nullopt);
}

bool RDBasePresentingViewController::isAllowedBookURL(OsURL const& url)
{
    // Links out of a book go to the web or to mail, never to the program's
    // own deep links or to local files.
    auto scheme = url.scheme();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool RDBasePresentingViewController::assetViewControllerOpenURL(PLAssetViewController&, OsURL const& url, bool likelyUserInitiated)
{
    if (!likelyUserInitiated || !isAllowedBookURL(url)) {
        RDBasePresentingDetail::currentBookLog().error("Refusing a link the book asked to open: {} userInitiated: {}", OsPrivate(url.absoluteString()),
            OsPublic(likelyUserInitiated));
        return false;
    }
    if (m_deferredURLOpenRequests) {
        auto& requests = *m_deferredURLOpenRequests;
        auto it = std::find_if(requests.begin(), requests.end(), [&](auto const& entry) { return entry.first == url; });
        if (it != requests.end())
            it->second = likelyUserInitiated;
        else
            requests.emplace_back(url, likelyUserInitiated);
        return true;
    }
    openURLNow(url, likelyUserInitiated);
    return true;
}

void RDBasePresentingViewController::sendDeferredURLOpenRequests()
{
    auto requests = std::move(m_deferredURLOpenRequests);
    m_deferredURLOpenRequests.reset();
    if (!requests)
        return;
    for (auto const& [url, userInitiated] : *requests)
        openURLNow(url, userInitiated);
}

void RDBasePresentingViewController::openURLNow(OsURL const& url, bool likelyUserInitiated)
{
    if (m_urlOpener)
        return m_urlOpener(url, likelyUserInitiated);
    auto manager = RDAppDelegate::sceneManager();
    if (!manager)
        return;
    RDAppSceneManager::URLHandlingOptions options;
    options.likelyUserInitiated = likelyUserInitiated;
    auto scene = RDAppDelegate::currentSceneController();
    // Not tagged as the program's own source: the link came from a book.
    manager->handleApplicationURL(url, std::nullopt, OsValue(), options, scene ? scene->newShowURLTransaction() : nullptr, {});
}

void RDBasePresentingViewController::startBookSuccessfullyOpenedTimer()
{
    RDBasePresentingDetail::currentBookLog().notice("Scheduling successfully opened timer");
    m_successfullyOpened = false;
    if (!m_assetID.empty())
        RDLastOpenBookManager::sharedInstance()->updateSuccessfullyOpenedBookForAssetID(m_assetID, false);
    cancelSuccessfullyOpenedTimerIfNeeded();
    m_successfullyOpenedTimer = OsTimer::scheduledTimer(OsSeconds(double(int64_t(timeThresholdForOpenEvent()))), false,
        [weak = weakAs<RDBasePresentingViewController>()](OsTimer&) {
            if (auto self = weak.lock())
                self->confirmBookSuccessfullyOpened();
        });
}

void RDBasePresentingViewController::cancelSuccessfullyOpenedTimerIfNeeded()
{
    if (m_successfullyOpenedTimer && m_successfullyOpenedTimer->isValid()) {
        RDBasePresentingDetail::currentBookLog().notice("Cancelling successfully opened timer");
        m_successfullyOpenedTimer->invalidate();
    }
    m_successfullyOpenedTimer.reset();
}

void RDBasePresentingViewController::confirmBookSuccessfullyOpened()
{
    m_successfullyOpenedTimer.reset();
    if (m_assetState != RDAssetPresentingStateOpen && m_assetState != RDAssetPresentingStateOpening)
        return;
    RDBasePresentingDetail::currentBookLog().notice("Book was confirmed successfully open.");
    updateLastOpenBookWithAssetID(m_assetID);
    RDAssetPresentingViewController::maybeUpdateSuccessfullyOpenedCurrentBook(m_assetID);
    m_successfullyOpened = true;
    if (!m_isSupplementalContent)
        RDLastOpenBookManager::sharedInstance()->updateSuccessfullyOpenedBookForAssetID(m_assetID, true);
    auto application = OsApplication::sharedApplication();
    if (application && application->applicationState() == OsApplicationState::Background) {
        RDBasePresentingDetail::currentBookLog().error("Attempted to start session while in the background for assetID: {}", OsPrivate(m_assetID));
        return;
    }
    RDBasePresentingDetail::currentBookLog().notice("Book was confirmed successfully open, start tracking.");
    beginReadingSessionForEventType(0);
}

void RDBasePresentingViewController::updateLastOpenBookWithAssetID(std::optional<std::string> const& assetID)
{
    std::optional<std::string> removing;
    if (!assetID)
        removing = m_assetID;
    std::optional<std::string> adding;
    if (assetID && !assetID->empty() && !m_isSupplementalContent)
        adding = *assetID;
    RDLastOpenBookManager::sharedInstance()->updateLastOpenBookByRemovingAssetID(removing, adding);
}

std::vector<std::shared_ptr<OsKeyCommand>> RDBasePresentingViewController::keyCommands() const
{
    static auto const escape = OsKeyCommand::create(OsKeyInputEscape, OsKeyModifierNone, RDBasePresentingDetail::closeBookAction, "Close Book");
    return { escape };
}

void RDBasePresentingViewController::appendDumpAttributes(std::string& out) const
{
    OsViewController::appendDumpAttributes(out);
    out += " assetID=" + m_assetID + " assetState=" + std::to_string(m_assetState);
}
