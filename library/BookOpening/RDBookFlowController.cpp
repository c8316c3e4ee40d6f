#include "RDBookFlowController.h"

#include "HXAssertionReporting.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookPresentingOptions.h"
#include "RDLibrary.h"
#include "RDRootViewController.h"
#include "RDSceneController.h"

#include "BEFeatures.h"
#include "RDReachability.h"
#include "RDSceneUtilities.h"

#include "OsAlertAction.h"
#include "OsApplication.h"
#include "OsAlertController.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsScopedNotificationObserver.h"
#include "OsView.h"

namespace RDBookFlowControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDBookFlowController");
    return log;
}

// The values of one open, shared by every step of its pipeline.
struct OpenRecord {
    std::shared_ptr<HXTransaction> transaction;
    std::string assetID;
    std::shared_ptr<RDLocation> location;
    OsDictionary requestOptions;
    OsDictionary openOptions;
    std::shared_ptr<RDBookFlowAssetPresenting> bookPresenter;
    // Emptied once called, so that it runs at most once.
    RDBookFlowController::ShowCompletion compoundCompletion;
    std::shared_ptr<RDAssetLookup> lookup;
    // The mini player's presenter of the book, when it has one.
    RDMinifiedAssetPresenterRef minifiedPresenter;
};

std::string logID(OsDictionary const& options)
{
    return RDBookPresentingOptionString(options, PLAssetLogID);
}
}

using namespace RDBookFlowControllerDetail;

std::shared_ptr<RDBookFlowController> RDBookFlowController::create()
{
    return initWithLibraryAssetProvider(nullptr);
}

std::shared_ptr<RDBookFlowController> RDBookFlowController::initWithLibraryAssetProvider(std::shared_ptr<RDLibraryAssetProvider> provider)
{
    auto controller = std::shared_ptr<RDBookFlowController>(new RDBookFlowController);
    controller->m_libraryAssetProvider = std::move(provider);
    auto center = OsNotificationCenter::defaultCenter();
    auto token = center->addObserverForName(RDLibraryOwnershipDidChangeNotification, nullptr, nullptr,
        [weak = std::weak_ptr(controller)](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->libraryOwnershipNotification(notification);
        });
    controller->m_ownershipObserver = std::make_shared<OsScopedNotificationObserver>(center, token);
    auto pendingToken = center->addObserverForName(RDLibraryPendingUpdateNotification, nullptr, nullptr,
        [weak = std::weak_ptr(controller)](OsNotification const& notification) {
            if (auto self = weak.lock())
                self->pendingAssetUpdateNotification(notification);
        });
    controller->m_pendingUpdateObserver = std::make_shared<OsScopedNotificationObserver>(center, pendingToken);
    return controller;
}

std::shared_ptr<RDAppLaunchCoordinating> RDBookFlowController::launchCoordinator() const
{
    if (m_launchCoordinator)
        return m_launchCoordinator;
    auto delegate = RDAppDelegate::delegate();
    return delegate ? delegate->appLaunchCoordinator() : nullptr;
}

std::optional<RDLibraryAsset> RDBookFlowController::libraryAsset(std::string const& assetID) const
{
    if (m_libraryAssetProvider)
        return m_libraryAssetProvider->libraryAssetOnMainQueueWithAssetID(assetID);
    auto library = RDLibrary::defaultLibrary();
    return library ? library->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
}

bool RDBookFlowController::isExplicitMaterialAllowed() const
{
    return m_explicitMaterialAllowed ? m_explicitMaterialAllowed() : true;
}

// Requests -------------------------------------------------------------------

void RDBookFlowController::enqueueShowAssetWithTransactionProvider(std::weak_ptr<RDTransactionProviding> provider, std::string assetID,
    OsDictionary options, ShowCompletion completion)
{
    m_pending.push_back({ std::move(provider), std::move(assetID), std::move(options), std::move(completion) });
    if (!m_running)
        processNextShowAssetInvocation();
}

void RDBookFlowController::processNextShowAssetInvocation()
{
    if (m_running)
        HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "!self.runningShowAssetInvocation", "");
    while (!m_pending.empty()) {
        m_running = std::move(m_pending.front());
        m_pending.pop_front();
        auto provider = m_running->transactionProvider.lock();
        if (!provider) {
            // Its window went away: nobody waits for it any more.
            m_running.reset();
            continue;
        }
        auto transaction = provider->newShowAssetTransaction();
        auto options = m_running->options;
        auto assetID = m_running->assetID;
        showAssetWithTransactionAssetIdentifier(transaction, assetID, nullptr, options,
            ShowCompletion([weak = weakAs<RDBookFlowController>()](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion> assertion) {
                auto self = weak.lock();
                if (!self)
                    return;
                auto invocation = std::move(self->m_running);
                self->m_running.reset();
                if (invocation && invocation->completion)
                    invocation->completion(success, std::move(error), std::move(assertion));
                self->processNextShowAssetInvocation();
            }));
        return;
    }
}

void RDBookFlowController::showAssetWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const& location, OsDictionary const& options, std::function<void(bool)> completion)
{
    showAssetWithTransactionAssetIdentifier(transaction, assetID, location, options,
        ShowCompletion([completion = std::move(completion)](bool success, std::optional<OsError>, std::shared_ptr<GZAssertion>) {
            if (completion)
                completion(success);
        }));
}

void RDBookFlowController::showAssetWithTransactionAssetIdentifier(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const& location, OsDictionary const& options, ShowCompletion completion)
{
    HX_CHECK_MAIN_THREAD();
    m_requested.push_back(assetID);
    auto done = std::make_shared<ShowCompletion>(std::move(completion));
    ShowCompletion finish = [done](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion> assertion) {
        if (auto block = std::exchange(*done, nullptr))
            block(success, std::move(error), std::move(assertion));
    };
    log().notice("showAssetWithTransaction: assetID: {} logID: {}", OsPrivate(assetID), OsPublic(logID(options)));

    auto coordinator = launchCoordinator();
    if (!coordinator) {
        // Without launch there is nothing to show a book in.
        log().fault("showAssetWithTransaction - coordinator must not be nil");
        return finish(false, std::nullopt, nullptr);
    }
    // The launch screen may not begin to go before the data sources fetch.
    auto hold = coordinator->appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchConditionPrepareForLaunchDismissal);
    coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask(1) << RDAppLaunchConditionDataSourceFetchDidInitiate,
        [hold](bool) {
            if (hold)
                hold->invalidate();
        });
    auto self = sharedAs<RDBookFlowController>();
    if (RDBookPresentingOptionBool(options, RDBookPresentingForceOpenBeforeWelcomeCompleted)) {
        log().notice("showAssetWithTransaction: force open asset {} before welcome logID: {}", OsPrivate(assetID), OsPublic(logID(options)));
        coordinator->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask(1) << RDAppLaunchConditionDataSourceFetchDidInitiate,
            [self, transaction, assetID, location, options, finish](bool) { self->resolveStep(transaction, assetID, location, options, finish); });
        return;
    }
    log().notice("showAssetWithTransaction: appLaunchCoordinatorOnConditionMask begin. assetID: {}", OsPrivate(assetID));
    auto mask = (RDAppLaunchConditionMask(1) << RDAppLaunchConditionDataSourceFetchDidInitiate)
        | (RDAppLaunchConditionMask(1) << RDAppLaunchConditionPrepareForLaunchDismissal);
    coordinator->appLaunchCoordinatorOnConditionMask(mask, [self, transaction, assetID, location, options, finish](bool execute) {
        log().notice("showAssetWithTransaction: appLaunchCoordinatorOnConditionMask end. assetID: {} execute: {}", OsPrivate(assetID), OsPublic(execute));
        if (!execute) {
            log().error("showAssetWithTransaction: app launch coordinator told us not to execute! assetID: {}", OsPrivate(assetID));
            return finish(false, std::nullopt, nullptr);
        }
        self->resolveStep(transaction, assetID, location, options, finish);
    });
}

void RDBookFlowController::resolveStep(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const& location, OsDictionary const& options, ShowCompletion const& finish)
{
    auto asset = libraryAsset(assetID);
    if (asset && asset->isExplicit.value_or(false) && !isExplicitMaterialAllowed()) {
        log().notice("showAssetWithTransaction: asset {} is explicit which is not allowed logID: {}", OsPrivate(assetID), OsPublic(logID(options)));
        // Restrictions forbid the book: it does not open, whatever the
        // library would say of it.
        return finish(false, std::nullopt, nullptr);
    }
    if (asset && asset->streamable) {
        log().notice("showAssetWithTransaction: asset is streamable. assetID: {}", OsPrivate(assetID));
        return openStep(transaction, assetID, location, options, finish);
    }
    log().notice("showAssetWithTransaction: resolveLibraryAsset begin. assetID: {}", OsPrivate(assetID));
    auto self = sharedAs<RDBookFlowController>();
    bool resolving = asset && m_resolver
        && m_resolver(*asset, [self, transaction, assetID, location, options, finish](std::optional<OsError> error) {
               OsDispatchQueue::main()->async([self, transaction, assetID, location, options, finish, error] {
                   log().notice("showAssetWithTransaction: resolveLibraryAsset end. assetID: {}", OsPrivate(assetID));
                   if (error) {
                       log().error("showAssetWithTransaction: resolveLibraryAsset failed. assetID: {} error: {}", OsPrivate(assetID),
                           OsPublic(error->description()));
                       return finish(false, error, nullptr);
                   }
                   auto library = RDLibrary::defaultLibrary();
                   if (!library)
                       return self->openStep(transaction, assetID, location, options, finish);
                   library->addCustomOperationBlock([self, transaction, assetID, location, options, finish] {
                       OsDispatchQueue::main()->async([self, transaction, assetID, location, options, finish] {
                           self->openStep(transaction, assetID, location, options, finish);
                       });
                   });
               });
           });
    if (!resolving) {
        log().notice("showAssetWithTransaction: resolveLibraryAsset returned NO. assetID: {}", OsPrivate(assetID));
        openStep(transaction, assetID, location, options, finish);
    }
}

void RDBookFlowController::openStep(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const& location, OsDictionary const& options, ShowCompletion const& finish)
{
    auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    if (!presenter) {
        log().error("showAssetWithTransaction: bookFlowPresenting == nil");
        return finish(false, std::nullopt, nullptr);
    }
    auto self = sharedAs<RDBookFlowController>();
    presenter->presenterWaitForAssetPresenterTransitionsToFinishIfNeededWithCompletion([self, transaction, assetID, location, options, finish] {
        log().notice("_showAssetWithTransaction: assetID: {}", OsPrivate(assetID));
        self->showAssetWithoutStateRestoration(transaction, assetID, location, options,
            [assetID, finish](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion> assertion) {
                if (success)
                    log().notice("_showAssetWithTransaction: Completed successfully. assetID: {}", OsPrivate(assetID));
                else
                    log().error("_showAssetWithTransaction: Completed with error. assetID: {} error: {}", OsPrivate(assetID),
                        OsPublic(error ? error->description() : std::string("nil")));
                finish(success, std::move(error), std::move(assertion));
            });
    });
}

// Presenter queries ----------------------------------------------------------

std::shared_ptr<RDBookFlowAssetPresenting> RDBookFlowController::bookFlowAssetPresentingForShowAssetAction(std::shared_ptr<HXTransaction> const& transaction)
{
    if (m_presenterProvider)
        return m_presenterProvider(transaction);
    std::shared_ptr<RDSceneController> scene;
    if (transaction) {
        scene = std::dynamic_pointer_cast<RDSceneController>(transaction->targetSceneController());
        if (!scene)
            scene = std::dynamic_pointer_cast<RDSceneController>(transaction->originatingSceneController());
    }
    if (!scene)
        scene = RDAppDelegate::currentSceneController();
    if (!scene) {
        HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "cc", "");
        return nullptr;
    }
    return std::make_shared<RDModalBookFlowAssetPresenter>(scene->rootViewController());
}

std::vector<std::shared_ptr<RDBasePresentingViewController>> RDBookFlowController::currentAssetPresentersForSingleSceneWithTransaction(
    std::shared_ptr<HXTransaction> const& transaction)
{
    auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    return presenter ? presenter->presenterAssetPresenters() : std::vector<std::shared_ptr<RDBasePresentingViewController>> {};
}

std::shared_ptr<RDBasePresentingViewController> RDBookFlowController::currentPresenterForAssetID(std::shared_ptr<HXTransaction> const& transaction,
    std::string const& assetID)
{
    for (auto const& presenter : currentAssetPresentersForSingleSceneWithTransaction(transaction)) {
        if (presenter->assetPresenterPermanentOrTemporaryAssetID() == assetID)
            return presenter;
    }
    return nullptr;
}

// The open pipeline -----------------------------------------------------------

void RDBookFlowController::showAssetWithoutStateRestoration(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::shared_ptr<RDLocation> const& location, OsDictionary const& options, ShowCompletion completion)
{
    log().notice("_showAssetWithoutStateRestoration: Showing asset: {} logID: {}", OsPrivate(assetID), OsPublic(logID(options)));
    auto record = std::make_shared<OpenRecord>();
    record->transaction = transaction;
    record->assetID = assetID;
    record->location = location;
    record->requestOptions = options;
    record->bookPresenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    if (!record->bookPresenter)
        HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "bookFlowPresenting", "");
    for (auto const& [key, value] : options)
        record->openOptions.set(key, value);

    auto self = sharedAs<RDBookFlowController>();
    record->compoundCompletion = [self, record, completion](bool success, std::optional<OsError> error, std::shared_ptr<GZAssertion> assertion) {
        log().notice("_showAssetWithoutStateRestoration: compoundCompletion: assetID: {}: logID: {} success: {} error: {}", OsPrivate(record->assetID),
            OsPublic(logID(record->requestOptions)), OsPublic(success), OsPublic(error ? error->description() : std::string("nil")));
        if (self->m_minifiedPresenter)
            self->m_minifiedPresenter->setShouldIgnoreCurrentBookNotifications(false);
        if (success) {
            if (auto library = RDLibrary::defaultLibrary())
                library->updateLibraryAssetWithID(record->assetID, OsDate::now());
        } else if (error) {
            self->handleBookOpenErrorWithTransaction(record->transaction, *error, record->assetID);
        }
        if (completion)
            completion(success, std::move(error), std::move(assertion));
    };
    auto callCompound = [record](bool success, std::optional<OsError> error) {
        if (auto block = std::exchange(record->compoundCompletion, nullptr))
            block(success, std::move(error), nullptr);
    };

    if (m_minifiedPresenter) {
        m_minifiedPresenter->setShouldIgnoreCurrentBookNotifications(true);
        record->minifiedPresenter = m_minifiedPresenter->minifiedPresenterAssetCurrentPresenterForAssetID(assetID);
    }
    auto presenters = record->bookPresenter ? record->bookPresenter->presenterAssetPresenters()
                                            : std::vector<std::shared_ptr<RDBasePresentingViewController>> {};
    std::shared_ptr<RDBasePresentingViewController> current;
    for (auto const& presenter : presenters) {
        if (presenter->assetPresenterPermanentOrTemporaryAssetID() == assetID)
            current = presenter;
    }
    auto asset = libraryAsset(assetID);
    RDOpenPipelineFacts facts;
    facts.hasCurrentPresenter = current != nullptr;
    facts.currentPresenterIsTop = current && current == presenters.back();
    facts.scenePresenterCount = int64_t(presenters.size());
    facts.topPresenterIsAudiobook = !presenters.empty() && presenters.back()->assetPresenterIsAudiobook();
    facts.bookIsAudiobook = asset && asset->isAudiobook();
    facts.hasLocation = location != nullptr;
    facts.assetCanOpen = !asset || asset->canOpen();
    facts.assetIsCloud = asset && asset->isCloud;
    facts.assetIsDownloading = asset && asset->isDownloading;
    facts.scenePresenterWantsLargeCover = record->bookPresenter && record->bookPresenter->presenterShouldOpenBookUsingLargeCover();
    facts.closeAndReopen = RDBookPresentingOptionBool(options, RDBookPresentingCloseAndReopenAssetIfNeeded);
    facts.forceExistingToClose = RDBookPresentingOptionBool(options, RDBookPresentingForceExistingAssetToClose, true);
    facts.forceLargeCover = RDBookPresentingOptionBool(record->openOptions, RDBookPresentingForceLargeCover);
    facts.useLargeCoverIfNeeded = RDBookPresentingOptionBool(record->openOptions, RDBookPresentingUseLargeCoverIfNeeded);
    facts.forceBeforeWelcome = RDBookPresentingOptionBool(options, RDBookPresentingForceOpenBeforeWelcomeCompleted);
    facts.skipExistingPresenterCheck = RDBookPresentingOptionBool(record->openOptions, RDBookPresentingSkipExistingPresenterCheck);
    auto decision = RDDecideOpenPipeline(facts);
    bool noAnimation = RDBookPresentingOptionBool(options, RDBookPresentWithoutAnimations);
    bool noCloseAnimation = noAnimation || RDBookPresentingOptionBool(options, RDBookPresentWithoutCloseAnimation);

    switch (decision.path) {
    case RDOpenPipelinePath::NothingToDo:
        log().notice("_showAssetWithoutStateRestoration: Nothing to do");
        return callCompound(false, std::nullopt);
    case RDOpenPipelinePath::ReuseCurrentPresenter: {
        auto finishReuse = [self, record, completion, callCompound, current] {
            // The book must still be where it was found.
            auto again = self->currentPresenterForAssetID(record->transaction, record->assetID);
            if (!again)
                HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "currentPresenter", "");
            else if (again != current)
                HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "currentPresenter == currentPresenterForAssetID",
                    "Expecting currentPresenter to be presenting assetID=" + record->assetID);
            record->compoundCompletion = nullptr;
            if (completion)
                completion(true, std::nullopt, nullptr);
        };
        if (facts.currentPresenterIsTop) {
            if (location || facts.bookIsAudiobook)
                current->assetPresenterOpenToLocation(location, !noAnimation);
            return finishReuse();
        }
        record->bookPresenter->presenterPopToPresenter(current, [current, location, finishReuse] {
            if (location)
                current->assetPresenterOpenToLocation(location, true);
            finishReuse();
        });
        return;
    }
    case RDOpenPipelinePath::LargeCover:
        // The large cover placeholder is not part of this program yet; such
        // books take the default path behind no cover.
        log().notice("_showAssetWithoutStateRestoration: large cover requested, using the default path. assetID: {}", OsPrivate(assetID));
        [[fallthrough]];
    case RDOpenPipelinePath::Default:
        break;
    }

    log().notice("_showAssetWithoutStateRestoration: Default path. assetID: {}", OsPrivate(assetID));
    // Close the books of the scene that cannot stay under the new one: all
    // of them, bottom first, which dismisses everything over the first.
    auto open = [self, record, noAnimation, callCompound] {
        log().notice("_showAssetWithoutStateRestoration: openBlock: Getting futureViewController. assetID: {}", OsPrivate(record->assetID));
        if (record->transaction) {
            // An abandoned request ends the open, however far it got.
            record->transaction->whenCancelled([record, callCompound] {
                log().notice("_showAssetWithoutStateRestoration: openBlock: transaction cancelled. assetID: {}", OsPrivate(record->assetID));
                if (record->lookup)
                    record->lookup->cancel();
                callCompound(false, std::nullopt);
            });
        }
        auto environment = self->m_lookupEnvironment.value_or(RDAssetLookupEnvironment::standard());
        record->lookup = RDAssetPresentingViewController::futureViewControllerWithAssetIdentifier(record->assetID, self->m_libraryAssetProvider.get(),
            record->openOptions,
            [self, record, noAnimation, callCompound](std::shared_ptr<RDAssetPresentingViewController> viewController, std::optional<OsError> error) {
                log().notice("_showAssetWithoutStateRestoration: openBlock: Got futureViewController. assetID: {} error: {}", OsPrivate(record->assetID),
                    OsPublic(error ? error->description() : std::string("nil")));
                if (!viewController || error || !record->bookPresenter) {
                    log().error("_showAssetWithoutStateRestoration: openBlock: Failed to get futureViewController. assetID: {} error: {}",
                        OsPrivate(record->assetID), OsPublic(error ? error->description() : std::string("nil")));
                    if (record->transaction)
                        record->transaction->complete();
                    return callCompound(false, error);
                }
                viewController->setCloseHandler(self);
                viewController->setOpenLocation(record->location);
                if (self->m_minifiedPresenter)
                    viewController->setMinifiedPresenter(self->m_minifiedPresenter);
                auto present = [self, record, viewController, noAnimation, callCompound] {
                    log().notice("_showAssetWithoutStateRestoration: openBlock: _presentViewController begin. assetID: {}", OsPrivate(record->assetID));
                    self->presentViewController(viewController, record->transaction, !noAnimation, nullptr, record->openOptions, [record, callCompound] {
                        log().notice("_showAssetWithoutStateRestoration: openBlock: _presentViewController end. assetID: {}", OsPrivate(record->assetID));
                        callCompound(true, std::nullopt);
                    });
                };
                if (record->transaction)
                    record->transaction->commit(present);
                else
                    present();
            },
            environment);
    };
    auto closeThenOpen = [self, record, noCloseAnimation, open] {
        log().notice("_showAssetWithoutStateRestoration: closeCurrentBookIfNeededThenOpenBlock: _closeMinifiedPresenters begin. assetID: {}",
            OsPrivate(record->assetID));
        auto minified = self->m_minifiedPresenter ? self->m_minifiedPresenter->minifiedPresenterAssetCurrentPresenters()
                                                  : std::vector<RDMinifiedAssetPresenterRef> {};
        auto exclude = record->minifiedPresenter ? record->minifiedPresenter->minifiedAssetPresenterAssetID() : std::string();
        bool isAudiobook = record->minifiedPresenter && record->minifiedPresenter->minifiedAssetPresenterIsAudiobook();
        self->closeMinifiedPresenters(minified, exclude, isAudiobook, [self, record, noCloseAnimation, open] {
            auto current = record->bookPresenter ? record->bookPresenter->presenterAssetPresenters()
                                                 : std::vector<std::shared_ptr<RDBasePresentingViewController>> {};
            if (current.empty())
                return open();
            log().notice("_showAssetWithoutStateRestoration: closePresenterIfNeededThenOpenBlock: closing any presenters necessary, then opening assetID: {}",
                OsPrivate(record->assetID));
            self->closePresenters(current, !noCloseAnimation, open);
        });
    };
    if (m_minifiedPresenter && record->minifiedPresenter) {
        log().notice("_showAssetWithoutStateRestoration: minifiedPresenterPrepareToOpen begin. assetID: {}", OsPrivate(assetID));
        return m_minifiedPresenter->minifiedPresenterPrepareToOpen(record->minifiedPresenter, !noAnimation, closeThenOpen);
    }
    closeThenOpen();
}

void RDBookFlowController::closeAllPresentersForSingleSceneWithTransaction(std::shared_ptr<HXTransaction> const& transaction, bool animated,
    std::function<void()> completion)
{
    auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    auto presenters = presenter ? presenter->presenterAssetPresenters() : std::vector<std::shared_ptr<RDBasePresentingViewController>> {};
    if (presenters.empty()) {
        if (completion)
            completion();
        return;
    }
    closePresenters(presenters, animated, std::move(completion));
}

void RDBookFlowController::requestOpenLastKnownBookWithTransaction(std::shared_ptr<HXTransaction> const& transaction)
{
    log().notice("Open Last Known Book");
    auto assetID = RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID().value_or(std::string());
    RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
    prepareMinifiedAssetPresenterForAssetID(assetID, transaction, true);
}

void RDBookFlowController::requestOpenBookMinified(std::string const& assetID, std::shared_ptr<HXTransaction> const& transaction, bool)
{
    prepareMinifiedAssetPresenterForAssetID(assetID, transaction, false);
}

OsDictionary RDBookFlowController::optionsForLibraryAsset(RDLibraryAsset const& asset)
{
    OsDictionary options;
    if (asset.isPreorderBook())
        options.set(PLHelperNumberIsPreorderKey, true);
    if (asset.isAudiobook()) {
        if (asset.lastOpenDate)
            options.set(PLHelperDateLastOpenKey, *asset.lastOpenDate);
        // This library keeps no supplemental content for its books.
        options.set(PLHelperNumberSupplementalContentAssetIDs, OsArray {});
        options.set(RDBookPresentingResetLocationForMiniToFullTransition, false);
    }
    return options;
}

void RDBookFlowController::prepareMinifiedAssetPresenterForAssetID(std::string const& assetID, std::shared_ptr<HXTransaction> const& transaction,
    bool openBook)
{
    if (assetID.empty())
        return;
    static OsLog const currentBookLog("com.kestrane.Folira", "CurrentBook");
    if (openBook)
        currentBookLog.info("Requesting opening of the last known open book {}.", OsPrivate(assetID));
    currentBookLog.info("Requesting minified opening of book {}.", OsPrivate(assetID));
    auto asset = libraryAsset(assetID);
    if (!asset || !asset->canOpen()) {
        currentBookLog.info("Requested minified opening of book that is not local or streamable.");
        return;
    }
    if (asset->isExplicit.value_or(false)) {
        if (!isExplicitMaterialAllowed()) {
            currentBookLog.info("Book is explicit which is not allowed for opening.");
            return;
        }
    } else if (asset->isEphemeral) {
        currentBookLog.info("The book we tried to re-open is ephemeral.");
        return;
    }
    auto options = optionsForLibraryAsset(*asset);
    if (asset->isAudiobook()) {
        options.set(PLAudiobookOptionsShouldNotAutoplayKey, true);
        static OsLog const audiobookLog("com.kestrane.Folira", "PLAudiobook");
        audiobookLog.info("Preventing auto-play of audiobook on auto-reopen of previous asset.");
    }
    if (m_minifiedPresenter)
        m_minifiedPresenter->setShouldIgnoreCurrentBookNotifications(true);
    auto environment = m_lookupEnvironment.value_or(RDAssetLookupEnvironment::standard());
    auto self = sharedAs<RDBookFlowController>();
    auto withRecord = [self, transaction, assetID, options, openBook](RDAssetRef record, std::optional<OsError>) {
        if (!record) {
            currentBookLog.info("Skipping opening Last Known Book: {}", OsPrivate(assetID));
            return;
        }
        OsDispatchQueue::main()->async([self, transaction, assetID, options, openBook] {
            auto minified = self->m_minifiedPresenter;
            auto withPresenter = [self, transaction, assetID, options, openBook, minified](RDMinifiedAssetPresenterRef presenter) {
                auto inCommit = [self, assetID, options, openBook, minified, presenter, transaction] {
                    if (presenter && minified) {
                        minified->minifiedPresenterPrepareToOpen(presenter, false, [minified, presenter, openBook] {
                            minified->minifiedPresenterAddPresenter(presenter);
                            if (!openBook)
                                minified->setShouldIgnoreCurrentBookNotifications(false);
                        });
                    }
                    if (!openBook)
                        return;
                    currentBookLog.info("Opening Last Known Book: {}", OsPrivate(assetID));
                    // The book comes back as it was left, without an open animation.
                    auto openOptions = options;
                    openOptions.set(RDBookPresentWithoutAnimations, true);
                    self->showAssetWithTransactionAssetIdentifier(transaction, assetID, nullptr, openOptions,
                        [minified](bool, std::optional<OsError>, std::shared_ptr<GZAssertion> hold) {
                            if (minified)
                                minified->setShouldIgnoreCurrentBookNotifications(false);
                            if (hold)
                                hold->invalidate();
                        });
                };
                if (transaction)
                    transaction->commit(inCommit);
                else
                    inCommit();
            };
            if (minified)
                minified->minifiedPresenterAssetPresenterForAssetIdentifier(assetID, options, withPresenter);
            else
                withPresenter(nullptr);
        });
    };
    if (environment.assetForLibraryAsset)
        environment.assetForLibraryAsset(asset, withRecord);
    else
        withRecord(nullptr, std::nullopt);
}

void RDBookFlowController::requestReopenAssetIDs(std::vector<std::string> const& assetIDs, std::optional<OsDictionary> const& options)
{
    auto reopenOptions = options.value_or(OsDictionary {});
    reopenOptions.set(RDBookPresentingCloseAndReopenAssetIfNeeded, true);
    reopenNext(std::make_shared<std::vector<std::string>>(assetIDs), std::move(reopenOptions));
}

void RDBookFlowController::reopenNext(std::shared_ptr<std::vector<std::string>> remaining, OsDictionary options)
{
    while (!remaining->empty()) {
        auto assetID = remaining->front();
        remaining->erase(remaining->begin());
        std::shared_ptr<RDBasePresentingViewController> shown;
        for (auto const& presenter : currentAssetPresentersForSingleSceneWithTransaction(nullptr)) {
            if (!presenter->assetPresenterAssetID().empty() && presenter->assetPresenterAssetID() == assetID)
                shown = presenter;
        }
        // A book no presenter shows is not open: nothing to reopen, and the
        // books after it still are.
        if (!shown)
            continue;
        std::shared_ptr<HXTransaction> transaction;
        for (std::shared_ptr<OsViewController> ancestor = shown; ancestor && !transaction;
             ancestor = ancestor->parentViewController() ? ancestor->parentViewController() : ancestor->presentingViewController()) {
            if (auto provider = std::dynamic_pointer_cast<RDTransactionProviding>(ancestor))
                transaction = provider->newShowAssetTransaction();
        }
        showAssetWithTransactionAssetIdentifier(transaction, assetID, nullptr, options,
            [weak = weakAs<RDBookFlowController>(), remaining, options](bool, std::optional<OsError>, std::shared_ptr<GZAssertion>) {
                if (auto self = weak.lock())
                    self->reopenNext(remaining, options);
            });
        return;
    }
}

void RDBookFlowController::handleCloseAssetPresentingViewController(std::shared_ptr<RDBasePresentingViewController> const& viewController, bool animated)
{
    auto presenter = bookFlowAssetPresentingForShowAssetAction(nullptr);
    if (presenter)
        presenter->presenterClosePresenter(viewController, animated, {});
}

// Open errors ----------------------------------------------------------------

namespace RDBookFlowAlertDetail {
std::shared_ptr<OsAlertController> alertWithTitle(std::string const& title, std::string const& message)
{
    return OsAlertController::create(title, message, OsAlertControllerStyle::Alert);
}
}

void RDBookFlowController::handleBookOpenErrorWithTransaction(std::shared_ptr<HXTransaction> const& transaction, OsError const& error,
    std::string const& assetID)
{
    if (error.domain() == "AssetEngineErrorDomain" && error.code() == 2002)
        return;
    if (error.domain() == "AssetEngineErrorDomain" && error.code() == 2003)
        return handleFamilyChangeErrorWithTransaction(transaction, error, assetID);
    if (error.domain() == RDAssetLookupErrorDomain && error.code() == RDAssetLookupErrorNotInstalled)
        return showInstallationErrorWithTransaction(transaction, assetID);
    if (error.domain() == RDAssetLookupErrorDomain && error.code() == RDAssetLookupErrorCancelled)
        return;
    // Not enough memory (3001), and every other failure: the book did not
    // open, and the person is told so rather than left with a shelf that
    // ignored the tap. The name is the book file's, without its extension.
    auto asset = libraryAsset(assetID);
    auto self = sharedAs<RDBookFlowController>();
    auto show = [self, transaction, assetID, asset](std::string name) {
        if (name.empty())
            name = asset && !asset->title.empty() ? asset->title : assetID;
        self->showNotEnoughMemAlertWithTransaction(transaction, name);
    };
    auto environment = m_lookupEnvironment.value_or(RDAssetLookupEnvironment::standard());
    if (!asset || !environment.assetForLibraryAsset)
        return show(std::string());
    environment.assetForLibraryAsset(asset, [show](RDAssetRef record, std::optional<OsError>) {
        std::string name;
        if (record && !record->url().absoluteString().empty())
            name = record->url().deletingPathExtension().lastPathComponent();
        OsDispatchQueue::main()->async([show, name] { show(name); });
    });
}

void RDBookFlowController::handleFamilyChangeErrorWithTransaction(std::shared_ptr<HXTransaction> const& transaction, OsError const&,
    std::string const& assetID)
{
    using namespace RDBookFlowAlertDetail;
    auto alert = alertWithTitle("This book is no longer shared with you.", "To read it, you must buy it from the Book Store.");
    alert->addAction(OsAlertAction::create("Cancel", OsAlertActionStyle::Cancel));
    if (!assetID.empty()) {
        alert->addAction(OsAlertAction::create("Delete Book", OsAlertActionStyle::Destructive, [assetID](OsAlertAction&) {
            if (auto library = RDLibrary::defaultLibrary())
                library->deleteAssetIDs({ assetID });
        }));
        alert->addAction(OsAlertAction::create("View in Book Store", OsAlertActionStyle::Default,
            [weak = weakAs<RDBookFlowController>(), transaction, assetID](OsAlertAction&) {
                auto self = weak.lock();
                if (!self || !self->m_storePresenter)
                    return;
                std::shared_ptr<HXTransaction> showTransaction;
                auto scene = transaction ? std::dynamic_pointer_cast<RDSceneController>(transaction->targetSceneController()) : nullptr;
                if (!scene && transaction)
                    scene = std::dynamic_pointer_cast<RDSceneController>(transaction->originatingSceneController());
                if (!scene)
                    scene = RDAppDelegate::currentSceneController();
                if (scene)
                    showTransaction = scene->newShowURLTransaction();
                self->m_storePresenter->storeShowBookWithStoreID(assetID, 2, showTransaction);
            }));
    }
    auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    if (!presenter)
        return HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "bookFlowPresenting", "");
    presenter->presenterShowAlertController(alert, true);
}

void RDBookFlowController::showNotEnoughMemAlertWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& name)
{
    using namespace RDBookFlowAlertDetail;
    auto alert = alertWithTitle("Cannot Open Document", "Unable to Open \u201C" + name + "\u201D");
    alert->addAction(OsAlertAction::create("OK", OsAlertActionStyle::Cancel));
    if (auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction))
        presenter->presenterShowAlertController(alert, true);
}

void RDBookFlowController::showInstallationErrorWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID)
{
    using namespace RDBookFlowAlertDetail;
    auto asset = assetID.empty() ? std::nullopt : libraryAsset(assetID);
    if (!asset)
        return;
    auto alert = alertWithTitle("Cannot install \u201C" + asset->title + "\u201D",
        "There is not enough available storage to install this book. You can manage your storage in Settings.");
    auto remove = [asset = *asset] {
        if (auto library = RDLibrary::defaultLibrary())
            library->deleteAssets({ asset }, false);
    };
    alert->addAction(OsAlertAction::create("OK", OsAlertActionStyle::Cancel, [remove](OsAlertAction&) { remove(); }));
    alert->addAction(OsAlertAction::create("Settings", OsAlertActionStyle::Default, [weak = weakAs<RDBookFlowController>(), remove](OsAlertAction&) {
        remove();
        auto self = weak.lock();
        auto settings = OsURL::parse(storageSettingsURL);
        if (!settings)
            return;
        if (self && self->m_openSensitiveURL)
            self->m_openSensitiveURL(*settings);
        else if (auto application = OsApplication::sharedApplication())
            application->openURL(*settings, {}, {});
    }));
    if (auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction))
        presenter->presenterShowAlertController(alert, true);
}

void RDBookFlowController::preflightShowAssetWithTransaction(std::shared_ptr<HXTransaction> const& transaction, std::string const& assetID,
    std::function<void(bool)> completion)
{
    using namespace RDBookFlowAlertDetail;
    auto asset = libraryAsset(assetID);
    bool offline = m_isOffline ? m_isOffline() : RDReachability::isOffline();
    if ((asset && asset->isLocal()) || !offline) {
        if (completion)
            completion(true);
        return;
    }
    auto alert = alertWithTitle("This book can\u2019t be downloaded.", "Kestrane Folira isn\u2019t connected to the internet.");
    alert->addAction(OsAlertAction::create("OK", OsAlertActionStyle::Cancel));
    auto presenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    if (!presenter) {
        if (completion)
            completion(false);
        return;
    }
    presenter->presenterShowAlertControllerWithCompletion(alert, true, [completion] {
        if (completion)
            completion(false);
    });
}

void RDBookFlowController::pendingAssetUpdateNotification(OsNotification const& notification)
{
    auto record = notification.objectAs<RDAsset>();
    if (!record || record->assetID().empty())
        return;
    OsDispatchQueue::main()->async([weak = weakAs<RDBookFlowController>(), assetID = record->assetID()] {
        auto self = weak.lock();
        if (!self)
            return;
        auto apply = [assetID] {
            if (auto library = RDLibrary::defaultLibrary())
                library->applyPendingUpdateForAssetID(assetID);
        };
        for (auto const& presenter : self->currentAssetPresentersForSingleSceneWithTransaction(nullptr)) {
            if (presenter->assetPresenterAssetID() == assetID)
                return self->closePresenter(presenter, true, apply);
        }
        apply();
    });
}

// Closing ----------------------------------------------------------------------

void RDBookFlowController::closePresenter(std::shared_ptr<RDBasePresentingViewController> const& presenter, bool animated,
    std::function<void()> completion)
{
    auto bookPresenter = bookFlowAssetPresentingForShowAssetAction(nullptr);
    if (!bookPresenter || !presenter) {
        HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "bookFlowPresenting", "");
        if (completion)
            completion();
        return;
    }
    bookPresenter->presenterWaitForAssetPresenterTransitionsToFinishIfNeededWithCompletion(
        [bookPresenter, presenter, animated, completion = std::move(completion)] { bookPresenter->presenterClosePresenter(presenter, animated, completion); });
}

void RDBookFlowController::closePresenters(std::vector<std::shared_ptr<RDBasePresentingViewController>> presenters, bool animated,
    std::function<void()> completion)
{
    if (presenters.empty()) {
        if (completion)
            completion();
        return;
    }
    auto last = presenters.back();
    closePresenter(last, animated, [weak = weakAs<RDBookFlowController>(), presenters, last, animated, completion]() mutable {
        if (presenters.back() != last)
            HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "presenter == [updatedPresenters lastObject]",
                "presenter should be the last element in this updatedPresenters array");
        presenters.pop_back();
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion();
            return;
        }
        self->closePresenters(std::move(presenters), animated, std::move(completion));
    });
}

void RDBookFlowController::popToPresenterIfNeeded(std::shared_ptr<RDBasePresentingViewController> const& presenter, std::function<void()> completion)
{
    if (!presenter || !presenter->presentedViewController()) {
        if (completion)
            completion();
        return;
    }
    presenter->dismissViewController(true, std::move(completion));
}

void RDBookFlowController::promptInVCToRestartReadingFromBeginning(std::shared_ptr<OsViewController> const& viewController,
    std::function<void(bool)> completion)
{
    using namespace RDBookFlowAlertDetail;
    auto alert = alertWithTitle("You Are Reading This Book", "The book you selected is already open. Would you like to start from the beginning?");
    alert->addAction(OsAlertAction::create("Cancel", OsAlertActionStyle::Cancel, [completion](OsAlertAction&) {
        if (completion)
            completion(false);
    }));
    alert->addAction(OsAlertAction::create("Start from Beginning", OsAlertActionStyle::Default, [completion](OsAlertAction&) {
        if (completion)
            completion(true);
    }));
    if (viewController)
        viewController->presentViewController(alert, true);
}

void RDBookFlowController::presentViewController(std::shared_ptr<RDBasePresentingViewController> const& viewController,
    std::shared_ptr<HXTransaction> const& transaction, bool animated, std::shared_ptr<OsView> const& overlayView, OsDictionary const&,
    std::function<void()> completion)
{
    log().notice("_presentViewController: {} animated: {}", OsPublic(viewController ? viewController->assetPresenterAssetID() : std::string()),
        OsPublic(animated));
    auto bookPresenter = bookFlowAssetPresentingForShowAssetAction(transaction);
    if (!bookPresenter || !viewController) {
        HXReportAssertionFailureWithMessage("Classes/RDBookFlowController", __LINE__, __func__, "bookFlowPresenting", "");
        if (completion)
            completion();
        return;
    }
    if (overlayView) {
        // The card's snapshot covers the scene until the book is in place.
        if (auto presenting = bookPresenter->presenterModalPresentingViewController())
            presenting->view()->addSubview(overlayView);
        completion = [overlayView, completion = std::move(completion), weak = weakAs<RDBookFlowController>()] {
            overlayView->removeFromSuperview();
            if (auto self = weak.lock())
                self->m_openAnimationRect = {};
            if (completion)
                completion();
        };
    }
    viewController->setModalPresentationStyle(OsModalPresentationStyle::FullScreen);
    bookPresenter->presenterPresentViewController(viewController, animated, std::move(completion));
}

// Books leaving the library ----------------------------------------------------

namespace RDBookFlowOwnershipDetail {
constexpr char const* untethered = "com.kestrane.folira.plist.untethered";
constexpr char const* openInPlace = "com.kestrane.folira.RDLibraryDataSourceOpenInPlace";
constexpr char const* stashedSample = "com.kestrane.Folira.plist.sample.stashed";
constexpr char const* ubiquity = "com.kestrane.folira.datasource.ubiquity";
}

std::set<std::string> RDBookFlowController::removedAssetIDsForOwnershipChanges(OsArray const& changes, bool cloudDriveEnabled,
    std::optional<std::string>& importInPlaceAssetID)
{
    using namespace RDBookFlowOwnershipDetail;
    std::set<std::string> removed;
    for (auto const& change : changes) {
        if (!change.isDictionary())
            continue;
        auto const& entry = change.dictionaryValue();
        auto text = [&](char const* key) {
            auto const* value = entry.find(key);
            return value && value->isString() ? value->stringValue() : std::string();
        };
        auto state = [&](char const* key) {
            auto const* value = entry.find(key);
            return value && value->isNumber() ? int16_t(value->integerValue()) : int16_t(0);
        };
        auto assetID = text(RDLibraryOwnershipAssetIDKey);
        auto oldSource = text(RDLibraryOwnershipOldDatasourceKey);
        auto newSource = text(RDLibraryOwnershipNewDatasourceKey);
        auto oldState = state(RDLibraryOwnershipOldStateKey);
        auto newState = state(RDLibraryOwnershipNewStateKey);
        bool importedInPlace = newSource == untethered && oldSource == openInPlace && newState == 1;
        if (importedInPlace && cloudDriveEnabled)
            importInPlaceAssetID = assetID;
        bool samplePromoted = oldSource == stashedSample && (newSource == untethered || newState == 2);
        if (assetID.empty() || oldState != 1 || samplePromoted || importedInPlace)
            continue;
        if (oldSource == untethered && newState == 2)
            continue;
        if (importInPlaceAssetID && assetID == *importInPlaceAssetID && newSource == ubiquity) {
            importInPlaceAssetID.reset();
            continue;
        }
        removed.insert(assetID);
    }
    return removed;
}

void RDBookFlowController::libraryOwnershipNotification(OsNotification const& notification)
{
    auto const* changes = notification.userInfo.find(RDLibraryOwnershipAssetsKey);
    if (!changes || !changes->isArray())
        return;
    bool cloudDrive = m_cloudDriveEnabled ? m_cloudDriveEnabled() : false;
    std::set<std::string> removed;
    {
        // The notification may come on any thread; the remembered import is
        // only read and written here, under the flow's lock.
        std::lock_guard guard(m_ownershipLock);
        removed = removedAssetIDsForOwnershipChanges(changes->arrayValue(), cloudDrive, m_importInPlaceAssetID);
    }
    if (removed.empty())
        return;
    OsDispatchQueue::main()->async([weak = weakAs<RDBookFlowController>(), removed] {
        if (auto self = weak.lock())
            self->closePresentersOfRemovedAssets(removed);
    });
}

void RDBookFlowController::closePresentersOfRemovedAssets(std::set<std::string> const& removed)
{
    std::vector<std::shared_ptr<RDBasePresentingViewController>> toClose;
    std::set<std::string> keep;
    for (auto const& presenter : currentAssetPresentersForSingleSceneWithTransaction(nullptr)) {
        if (!std::dynamic_pointer_cast<RDAssetPresentingViewController>(presenter) || presenter->assetState() <= RDAssetPresentingStateOpening)
            continue;
        auto assetID = presenter->assetPresenterAssetID();
        if (removed.contains(assetID) && presenter->shouldCloseDueToAssetDeletion())
            toClose.push_back(presenter);
        else if (!assetID.empty())
            keep.insert(assetID);
    }
    auto group = OsDispatchGroup::create();
    for (auto const& presenter : toClose) {
        log().notice("Closing a book that left the library: {}", OsPrivate(presenter->assetPresenterAssetID()));
        group->enter();
        closePresenter(presenter, true, [group] { group->leave(); });
    }
    group->notify(OsDispatchQueue::main(), [weak = weakAs<RDBookFlowController>(), removed, keep] {
        auto self = weak.lock();
        if (!self || !self->m_minifiedPresenter)
            return;
        std::set<std::string> ending;
        std::ranges::set_difference(removed, keep, std::inserter(ending, ending.end()));
        for (auto const& presenter : self->m_minifiedPresenter->minifiedPresenterAssetCurrentPresentersForAssetIDs(ending)) {
            self->m_minifiedPresenter->minifiedPresenterPause(presenter);
            self->m_minifiedPresenter->minifiedPresenterClose(presenter);
        }
    });
}

void RDBookFlowController::closeMinifiedPresenters(std::vector<RDMinifiedAssetPresenterRef> presenters, std::string const& excludeAssetID,
    bool isAudiobook, std::function<void()> completion)
{
    if (presenters.empty()) {
        if (completion)
            completion();
        return;
    }
    auto presenter = presenters.front();
    presenters.erase(presenters.begin());
    auto next = [weak = weakAs<RDBookFlowController>(), presenters, excludeAssetID, isAudiobook, completion]() mutable {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion();
            return;
        }
        self->closeMinifiedPresenters(std::move(presenters), excludeAssetID, isAudiobook, std::move(completion));
    };
    bool multiWindow = m_multiWindowEnabled ? m_multiWindowEnabled() : RDSceneUtilities::hasMultiWindowEnabled();
    bool stays = presenter->minifiedAssetPresenterAssetID() == excludeAssetID || presenter->minifiedAssetPresenterIsAudiobook() != isAudiobook
        || multiWindow || (isAudiobook && BEFeatures::vosAudiobookPreviewsInNowPlayingEnabled());
    if (stays || !m_minifiedPresenter)
        return next();
    m_minifiedPresenter->minifiedPresenterClose(presenter, next);
}
