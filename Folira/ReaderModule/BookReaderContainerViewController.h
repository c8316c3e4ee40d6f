#pragma once

#include "BookAssetPresenter.h"
#include "BookReaderInteractor.h"
#include "BuyButtonInteractor.h"
#include "RETestDriver.h"
#include "BookReaderRouting.h"
#include "BookReaderSnapshotThrottler.h"
#include "REBookReaderHostLayoutController.h"
#include "BookReaderStateManager.h"
#include "BookReaderViewModel.h"
#include "OsAnyCancellable.h"
#include "OsDeclView.h"
#include "OsLog.h"
#include "REBookReaderModuleViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class BookContentPresenter;
class BookReaderActionTarget;
class BookReaderCloseGestures;
class BookReaderProgressReporter;
class BookReaderSnapshotHandler;
class BuyButtonHostingType;
class BuyButtonPresenter;
class CloseGestureManager;
class EndOfBookExperienceController;
class PageMovementController;
class RDEpubManualCurlDriver;
class BookContentViewController;
class BookLayoutModeManaging;
class BookProviderService;
class BookReaderConfigurationHandler;
class BookReaderDataManager;
class BookReaderHostEnvironment;
class BookReaderLayoutController;
class BookReaderPresenter;
class BookReaderPurchaseHandler;
class BookReaderSnapshotThrottler;
class ChromeStateController;
class CurrentLocationController;
class CurrentLocationPersisting;
class CurrentLocationProvider;
class InfoBarPresenter;
class OsDeclHostingView;
class Paginating;
class PageCurlViewController;

// The reader module's own view controller: the module host embeds it and
// passes the shell's asset-view-controller operations to it. Its view holds
// the declarative reader view; around it, it drives the module's presenter,
// interactor, layout controller and services, keeps the status bar in line
// with the reader state and publishes the intents information of the book.
// It owns the module. Main thread only.
class BookReaderContainerViewController : public REBookReaderModuleViewController,
                                          public BookAssetPresenter,
                                          public BookReaderAssetPropertyObserving,
                                          public BookReaderReadingStatisticsSupporting,
                                          public InfoBarFrameConverting,
                                          public StatusBarStateChangeHandling,
                                          public HXBookPositionEmitting,
                                          public REBuyBookService,
                                          public RETestDriverTarget,
                                          public BookReaderSnapshotThrottlerDelegate,
                                          public BookSnapshotHosting {
public:
    static constexpr int64_t readerType = 6;

    // Everything the container keeps, strongly unless noted.
    struct Module {
        std::shared_ptr<BookProviderService> bookProviderService;
        std::shared_ptr<BookReaderPresenter> navigationHandler;
        std::shared_ptr<BookReaderPurchaseHandler> purchaseHandler;
        std::shared_ptr<BookReaderConfigurationHandler> configurationHandler;
        std::shared_ptr<BookReaderSnapshotHandler> snapshotHandler;
        std::shared_ptr<BookReaderStateManager> orientationLocking;
        // Where a buy button is shown (the sample header); none for a full book.
        std::shared_ptr<BuyButtonHostingType> buyButtonHost;
        std::weak_ptr<BookReaderStateManager> statusBarStateProvider;
        std::shared_ptr<BookReaderHostEnvironment> bookReaderHostEnvironmentProvider;
        std::shared_ptr<BookLayoutModeManaging> layoutModeManager;
        std::shared_ptr<BookReaderLayoutController> layoutController;
        std::shared_ptr<BookReaderSnapshotThrottler> snapshotThrottler;
        std::shared_ptr<PageMovementController> pageTurnController;
        std::shared_ptr<BookReaderActionTarget> actionTarget;
        std::shared_ptr<CloseGestureManager> closeGestureManager;
        std::shared_ptr<InfoBarPresenter> infoBarMessenger;
        std::weak_ptr<ChromeStateController> chromeStateController;
        std::shared_ptr<BookContentPresenter> contentPresenter;
        std::shared_ptr<CurrentLocationController> currentLocationController;
        std::shared_ptr<CurrentLocationProvider> currentLocationProvider;
        std::shared_ptr<Paginating> paginationService;
        std::shared_ptr<BookReaderInteractor> interactor;
        std::shared_ptr<BookReaderViewModel> viewModel;
        std::shared_ptr<BookContentViewController> contentViewController;
        std::shared_ptr<PageCurlViewController> pageCurlViewController;
        // Whatever else of the module must live as long as the book is open.
        std::vector<std::shared_ptr<void>> retained;
    };
    static std::shared_ptr<BookReaderContainerViewController> create(OsDeclView readerView, Module);
    ~BookReaderContainerViewController() override;

    Module const& module() const { return m_module; }
    std::shared_ptr<BookReaderCloseGestures> const& closeGestures() const { return m_closeGestures; }
    std::shared_ptr<BookReaderProgressReporter> const& progressReporter() const { return m_progressReporter; }
    std::shared_ptr<BuyButtonPresenter> const& buyButtonPresenter() const { return m_buyButtonPresenter; }
    std::shared_ptr<OsDeclHostingView> const& readerView() const { return m_readerView; }
    std::shared_ptr<OsView> const& blurView() const { return m_blurView; }
    bool viewReady() const { return m_viewReady; }
    HXIntaroAssetViewControllerInfo const& intaroInfo() const { return m_intaroInfo; }
    void setIntaroInfo(HXIntaroAssetViewControllerInfo);

    // PLAssetViewController
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override;
    std::string assetViewControllerDisplayTitle() const override;
    void assetViewControllerWillOpen(bool animated) override;
    void assetViewControllerDidOpenAnimated(bool animated) override;
    void saveStateClosing(bool closing) override;
    void close() override { }

    // REBookReaderModuleViewController
    void open(bool animated) override;
    void openToLocation(std::shared_ptr<RDLocation> const& location, bool animated) override;
    void jumpToBeginningAnimated(bool animated) override;
    void setAssetIsPreordered(std::optional<int64_t>) override;
    void assetViewControllerUpdateToolbars() override;
    void assetViewControllerUpdateCloseStateTypeIfNeeded() override;
    void assetViewControllerUpdateToolbarsForOpenAnimation() override;
    void assetViewControllerUpdateToolbarsAfterOpenAnimation() override;
    void saveStateClosingSuspending(bool closing, bool suspending) override;
    void requestClose(bool) override { }
    void didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion) override;
    void assetViewControllerPrepareForReload() override;
    void assetViewControllerWillEnterForeground() override;
    void assetViewControllerDidEnterBackground() override;
    void assetViewControllerDidCloseAnimated(bool animated) override;
    void setUpSellData(std::optional<OsValue> data) override { m_upSellData = std::move(data); }
    std::optional<OsValue> upSellData() const override { return m_upSellData; }
    void forceRepagination() override;
    void setContentOpenAnimator(std::shared_ptr<PLAssetOpenAnimating> animator) override { m_contentOpenAnimator = animator; }
    void setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing> processor) override { m_bookPositionProcessor = std::move(processor); }
    std::shared_ptr<HXBookPositionProcessing> bookPositionProcessor() const override { return m_bookPositionProcessor; }
    void setBuyButtonProgress(double) override;
    void setFinishedForAssetID(std::string const&) override;
    // Chapter href → start CFI, from the book opening.
    void buildContextTree(std::map<std::string, std::string> const& cfiByHref);
    std::optional<int64_t> pageCountIncludingUpsell() const override;
    bool prefersStatusBarHidden() const override;
    OsInterfaceOrientationMask supportedInterfaceOrientations() const override;
    OsPublisher<std::optional<HXIntaroAssetViewControllerInfo>> intaroInfoPublisher() const override;

    // BookAssetPresenter
    PLAssetViewController& bookAssetViewController() override { return *this; }
    std::shared_ptr<EndOfBookExperienceController> endOfBookExperienceController() const override { return m_endOfBookExperienceController; }
    // BookReaderAssetPropertyObserving, BookReaderReadingStatisticsSupporting
    PLAssetViewController& observingAssetViewController() override { return *this; }
    std::shared_ptr<PLAssetViewControllerDelegate> observingAssetViewControllerDelegate() const override { return assetViewControllerDelegate(); }
    PLAssetViewController& statisticsAssetViewController() override { return *this; }
    std::shared_ptr<PLAssetViewControllerDelegate> statisticsAssetViewControllerDelegate() const override { return assetViewControllerDelegate(); }
    void paginationCompleted(std::shared_ptr<BookPaginationEntity> const&) override;
    // InfoBarFrameConverting
    std::shared_ptr<OsView> infoBarConverterView() const override { return viewIfLoaded(); }
    // StatusBarStateChangeHandling
    void statusBarStateDidChange() override;

    // REBuyBookService: the reader shows a sample from the store.
    void buyBookWithCompletion(std::function<void(bool)> completion) override;
    bool isStore() const override { return true; }
    bool isLocal() const override { return false; }
    bool isCloud() const override { return false; }
    bool isSample() const override { return true; }
    bool isDownloading() const override { return false; }
    bool isAudiobook() const override { return false; }
    bool isPreordered() const override;

    // BookReaderSnapshotThrottlerDelegate: the shell's delegate, when it takes pictures.
    std::shared_ptr<BookReaderSnapshotReceiving> snapshotReceiver() const override;
    // BookSnapshotHosting
    std::shared_ptr<PLAssetViewControllerDelegate> snapshotHostAssetViewControllerDelegate() const override { return assetViewControllerDelegate(); }

    // RETestDriverTarget
    std::shared_ptr<BookLayoutModeManaging> testDriverLayoutModeManager() const override { return m_module.layoutModeManager; }
    void testDriverMove(LocationMovement const&) override;
    void testDriverMoveToPageNumber(int64_t pageNumber) override;
    bool performScrollTest(std::string const& name, int64_t iterations, double delta) override;
    bool simulateManualPageTurn(bool rtl, double time) override;
    std::shared_ptr<RDEpubManualCurlDriver> const& manualCurlDriver() const { return m_manualCurlDriver; }

    // Responder routing, the close gestures and escape.
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override;
    std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) override;
    bool accessibilityPerformEscape() override;
    // The Escape key is the keyboard's escape gesture.
    void pressesBegan(OsPressSet const&, OsEvent const*) override;
    bool canBecomeFirstResponder() const override { return true; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;
    std::string className() const override { return "Folira.BookReaderContainerViewController"; }

private:
    BookReaderContainerViewController(OsDeclView readerView, Module);
    void subscribe();
    void handleConfigurationUpdate(std::string reason);
    std::shared_ptr<BookEntity> bookEntity() const;
    bool isAssetSnapshotEnabled() const;
    void makeEndOfBookExperienceController();
    void makeBuyButton();

    Module m_module;
    OsDeclView m_readerRoot;
    std::shared_ptr<OsDeclHostingView> m_readerView;
    std::shared_ptr<OsView> m_blurView;
    std::shared_ptr<BookReaderCloseGestures> m_closeGestures;
    std::shared_ptr<BookReaderProgressReporter> m_progressReporter;
    std::shared_ptr<EndOfBookExperienceController> m_endOfBookExperienceController;
    std::shared_ptr<BuyButtonPresenter> m_buyButtonPresenter;
    std::shared_ptr<RDEpubManualCurlDriver> m_manualCurlDriver;
    std::optional<OsValue> m_upSellData;
    std::shared_ptr<PLAssetOpenAnimating> m_contentOpenAnimator;
    std::shared_ptr<HXBookPositionProcessing> m_bookPositionProcessor;
    HXIntaroAssetViewControllerInfo m_intaroInfo;
    std::shared_ptr<OsCurrentValueSubject<std::optional<HXIntaroAssetViewControllerInfo>>> m_intaroInfoSubject;
    std::vector<OsAnyCancellable> m_subscriptions;
    bool m_viewReady { false };
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderContainerViewController" };
};
