#pragma once

#include "PLAssetViewController.h"
#include "RDAssetLookup.h"
#include "RDAssetPresenting.h"
#include "RDLibraryAssetProvider.h"
#include "RDLibraryDownloadStatus.h"
#include "HXMutableFutureValue.h"
#include "PLUserPublishingProductProfile.h"

#include "OsNotificationCenter.h"

#include "OsImage.h"
#include "OsRunLoop.h"
#include "OsValue.h"
#include "OsViewController.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GZAssertion;
class OsBarButtonItem;
class HXCoverAnimatingHost;
class HXCoverAnimatingSource;
class RDBookCacheController;
class RDContentOpenAnimating;
class RDImportInPlaceMonitor;
class RDLocation;
class PLHelper;
class RDAssetPresentingViewControllerHoldAnimationAssertion;
class RDTransitioningViewController;
class RDAssetLookup;
class RDLibrary;
class ReadingActivityService;
class RDBasePresentingViewController;
class RDAssetPresentingFilePresenter;
class RDMinifiedPresenting;

inline constexpr char const* RDAssetPresentingBookOpenCompleteNotification = "RDAssetPresentingBookOpenComplete";
inline constexpr char const* RDBookDidCloseNotificationName = "RDBookDidCloseNotificationName";
inline constexpr char const* RDLibraryAssetMarkedLocation = "RDLibraryAssetMarkedLocation";
inline constexpr char const* RDLibraryAssetIDKey = "RDLibraryAssetIDKey";
inline constexpr char const* RDPresentedAssetVCDidChangeNotificationName = "RDPresentedAssetVCDidChangeNotificationName";

enum RDAssetPresentingState : int64_t {
    RDAssetPresentingStateNone = 0,
    RDAssetPresentingStateOpening = 1,
    RDAssetPresentingStateOpen = 2,
    RDAssetPresentingStateClosing = 3,
    RDAssetPresentingStateClosed = 4,
};

enum RDAssetPresentingFlag : uint64_t {
    RDAssetPresentingFlagOpenTransition = 0x1,
    RDAssetPresentingFlagCloseAfterOpen = 0x2,
    RDAssetPresentingFlagAutoOpening = 0x4,
    RDAssetPresentingFlagAutoDownloading = 0x8,
    RDAssetPresentingFlagSizeTransition = 0x40,
    RDAssetPresentingFlagClosedWithError = 0x80,
    RDAssetPresentingFlagStateSavedForClose = 0x100,
};

// The scene's flow controller that presents books: told before and after
// the view controller a person sees changes to or from a book.
class RDScenePresenting {
public:
    virtual ~RDScenePresenting() = default;
    virtual void presenterVisibleViewControllerWillChangeAnimated(bool animated) = 0;
    virtual void presenterVisibleViewControllerDidChangeAnimated(bool animated) = 0;
};

// A view controller that hosts readers only to take pictures of them.
class RDAssetSnapshotHosting {
public:
    virtual ~RDAssetSnapshotHosting() = default;
    virtual bool isHosting() const = 0;
};

// Who closes an open book when its reader asks: the scene's book flow.
class RDAssetPresentingCloseHandling {
public:
    virtual ~RDAssetPresentingCloseHandling() = default;
    virtual void handleCloseAssetPresentingViewController(std::shared_ptr<RDBasePresentingViewController> const&, bool animated) = 0;
};

// Hosts one open book: installs the reader's view controller, follows the
// open (states 0 to 2) and the close (3 and 4), is the reader's delegate and
// keeps the last-book records. Main thread only.
class RDBasePresentingViewController : public OsViewController,
                                       public RDAssetPresenting,
                                       public PLAssetViewControllerDelegate {
public:
    std::string assetPresenterAssetID() const override { return m_assetID; }
    std::string assetPresenterPermanentOrTemporaryAssetID() const override;
    std::shared_ptr<PLAssetViewController> assetPresenterAssetViewController() const override { return m_assetViewController; }
    bool assetPresenterIsAudiobook() const override;
    void assetPresenterOpenToLocation(std::shared_ptr<RDLocation> const& location, bool animated) override;
    void assetPresenterJumpToBeginningAnimated(bool animated);
    void assetPresenterUpdateToolbars() override;
    void assetPresenterUpdateCloseTypeState();

    // The open animator for a book: the current book's, a book's bloom, or
    // an audiobook's (a slide over a large cover).
    static std::shared_ptr<RDContentOpenAnimating> animatorForAsset(std::string const& assetType, bool isCurrentBook, bool opening,
        bool largeCover, bool skipZoom, bool openInPlace);
    static std::shared_ptr<RDContentOpenAnimating> defaultAnimatorForOpening(bool opening, bool skipReveal);
    // The asset type of audiobooks, as their plug-in names it.
    static constexpr char const* audiobookAssetType = "audiobook";
    std::shared_ptr<RDContentOpenAnimating> assetPresenterAnimator() const { return m_assetPresenterAnimator.lock(); }

    // The open options that are objects rather than values: where to open,
    // the cover the open animation starts from and its shadow, and the
    // shelf's cover the book grows from.
    void setOpenLocation(std::shared_ptr<RDLocation> location) { m_openLocation = std::move(location); }
    std::optional<OsImage> const& assetPresenterCoverImage() const { return m_coverImage; }
    void setAssetPresenterCoverImage(std::optional<OsImage> image) { m_coverImage = std::move(image); }
    std::optional<OsImage> const& assetPresenterCoverShadowImage() const { return m_coverShadowImage; }
    void setAssetPresenterCoverShadowImage(std::optional<OsImage> image) { m_coverShadowImage = std::move(image); }
    std::shared_ptr<HXCoverAnimatingSource> assetPresenterCoverAnimationSource() const { return m_coverAnimationSource; }
    void setAssetPresenterCoverAnimationSource(std::shared_ptr<HXCoverAnimatingSource> source) { m_coverAnimationSource = std::move(source); }
    double assetPresenterCoverAspect() const { return m_assetPresenterCoverAspect; }
    void setAssetPresenterCoverAspect(double aspect) { m_assetPresenterCoverAspect = aspect; }

    bool isSupplementalContent() const { return m_isSupplementalContent; }
    bool isOpenInPlace() const { return m_openInPlace; }
    // Hidden from the end of the open transition on.
    bool minifiedBarVisibilityStyleIsHidden() const { return m_minifiedBarHidden; }
    void setMinifiedBarHidden(bool hidden) { m_minifiedBarHidden = hidden; }
    bool needToForcePagination() const { return m_needToForcePagination; }
    void setNeedToForcePagination(bool value) { m_needToForcePagination = value; }
    void setUpSellData(std::optional<OsValue> data) { m_upSellData = std::move(data); }
    std::optional<OsValue> const& upSellData() const { return m_upSellData; }

    // Whether the parent hosts this presenter only to take pictures of its
    // book: such a presenter starts no user activity, records no open and
    // tracks no reading.
    bool isHostedForSnapshotting() const override;
    static bool contentControllerIsHostedForSnapshotting(OsViewController const&);

    // Where the file's metadata goes when the book opens (the shared cache
    // controller unless set).
    void setBookCacheController(std::shared_ptr<RDBookCacheController> controller) { m_bookCacheController = std::move(controller); }
    // Waits for a cloud book's move into or out of the cloud to end before
    // it opens (nothing to wait for unless set): asset ID, temporary asset
    // ID, then the completion, on any queue.
    using MigrationWaiter = std::function<void(std::string const&, std::string const&, std::function<void()>)>;
    void setMigrationWaiter(MigrationWaiter waiter) { m_migrationWaiter = std::move(waiter); }
    // Makes the reader again from the library (after a purchase of the
    // sample it shows, or an import of the book opened in place), showing a
    // still picture of the old one meanwhile.
    void reloadAssetCloseViewController(bool closeReader);
    // The download of the open book, followed for the reader and the buy
    // button from the first status that reaches the presenter until one
    // reports it done after an ownership change.
    std::optional<RDLibraryDownloadStatus> const& progressStatus() const { return m_progressStatus; }
    void setProgressStatus(std::optional<RDLibraryDownloadStatus> status);
    // What the reader is told of a status: download state (0 none, 1
    // downloading, 2 failed, 3 done), asset state and progress.
    struct ReaderDownloadState {
        int64_t downloadState { 0 };
        int64_t assetState { 0 };
        double progress { 0 };
        bool operator==(ReaderDownloadState const&) const = default;
    };
    static ReaderDownloadState readerDownloadStateForStatus(RDLibraryDownloadStatus const&, int64_t libraryAssetState);
    // The buy button a sample shows in its reader's toolbar: how wide its
    // item is and where the button lies in it, for the button's fitted
    // width, the bar's padding and the width class (an item never grows
    // past 100 points in a compact width and 140 otherwise).
    struct BuyButtonLayout {
        double itemWidth { 0 };
        OsRect buttonFrame;
        double containerWidth { 0 };
        bool operator==(BuyButtonLayout const&) const = default;
    };
    static BuyButtonLayout buyButtonLayout(double fittedWidth, double padding, bool compactWidth);
    // 0 no buy parameters, 1 ready, 2 buying, 3 buying is not possible.
    static int64_t buyButtonModeStateForProfile(PLUserPublishingProductProfile const&, bool managedAccount, bool bookStoreAllowed);
    // The item for a sample that is not a preorder and has a store ID;
    // nothing otherwise. Made once; it fetches the product profile.
    std::shared_ptr<OsBarButtonItem> assetViewControllerBuyButtonItem(PLAssetViewController&, bool isSample, bool isPreorder, std::string const& storeID);
    std::shared_ptr<OsBarButtonItem> const& buyButtonItem() const { return m_buyButtonItem; }
    int64_t buyButtonModeState() const { return m_buyButtonModeState; }
    bool buyButtonEnabled() const { return m_buyButtonEnabled; }
    // The store's profile of the sample's book, fetched once.
    using ProfileFuture = HXMutableFutureValue<PLUserPublishingProductProfile>;
    std::shared_ptr<ProfileFuture> fetchSampleProfileFuture();
    // Who answers product profiles (store IDs → profile per ID, or an error).
    using ProfileFetcher = std::function<void(std::vector<std::string> const&,
        std::function<void(std::map<std::string, PLUserPublishingProductProfile>, std::optional<OsError>)>)>;
    void setProfileFetcher(ProfileFetcher fetcher) { m_profileFetcher = std::move(fetcher); }
    // The button's action: buys the full book through the reader's request.
    void requestToBuy();
    // Buys the book the reader's sample belongs to (the concrete presenter
    // does; nothing is bought here). The completion runs once.
    virtual void assetViewControllerRequestToBuy(PLAssetViewController&, std::function<void(bool, std::optional<OsError>)> completion)
    {
        completion(false, std::nullopt);
    }
    // The store ID a purchase is for: the buy button's, else the asset's.
    std::string storeIDForPurchase() const { return m_storeID.empty() ? m_assetID : m_storeID; }
    RDLibraryAssetProvider const* libraryAssetProvider() const { return m_libraryAssetProvider; }
    // The progress the buy button shows while the book downloads.
    double buyButtonProgress() const { return m_buyButtonProgress; }
    // The monitor of a book opened in place, once it is open.
    std::shared_ptr<RDImportInPlaceMonitor> importInPlaceMonitor() const { return m_importInPlaceMonitor; }
    std::shared_ptr<PLHelper> assetHelper() const { return m_assetHelper; }

    OsDictionary const& openOptions() const { return m_openOptions; }
    void setOpenOptions(OsDictionary options) { m_openOptions = std::move(options); }

    int64_t assetState() const { return m_assetState; }

    // The cover shown until the reader is installed (none once it is, or
    // when the presenter was made with its reader).
    std::shared_ptr<OsViewController> placeholderViewController() const { return m_placeholderViewController; }
    // The only child: it holds the placeholder or the reader.
    std::shared_ptr<RDTransitioningViewController> const& transitioningViewController() const { return m_transitioningViewController; }

    // Set by the flow controllers before the view comes on screen: without a
    // reader, the appearance opens the book (after the delay when it is
    // above 0) or downloads it first.
    bool autoOpen() const { return m_autoOpen; }
    void setAutoOpen(bool value) { m_autoOpen = value; }
    bool autoDownload() const { return m_autoDownload; }
    void setAutoDownload(bool value) { m_autoDownload = value; }
    double autoOpenDelay() const { return m_autoOpenDelay; }
    void setAutoOpenDelay(double seconds) { m_autoOpenDelay = seconds; }
    // Told the progress of an automatic download (progress, done).
    using DownloadProgressBlock = std::function<void(double, bool)>;
    void setDownloadProgressBlock(DownloadProgressBlock block) { m_downloadProgressBlock = std::move(block); }
    // Supplies the reader instead of an asset lookup: the block is given a
    // completion to call with the reader and its helper.
    using LoadAssetCompletion = std::function<void(std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>)>;
    using LoadAssetBlock = std::function<void(LoadAssetCompletion)>;
    void loadWithAssetWithBlock(LoadAssetBlock block) { m_loadAssetBlock = std::move(block); }
    // Runs once after a close that was asked for while the book was opening.
    void setErrorCloseBlock(std::function<void()> block) { m_errorCloseBlock = std::move(block); }
    // While an automatic download or the open that follows it runs, a
    // missing book file does not close the presenter.
    bool assetPresenterKeepOpenWithoutBundle() const
    {
        return m_stateFlags & (RDAssetPresentingFlagAutoDownloading | RDAssetPresentingFlagAutoOpening);
    }
    // The asset lookup of a placeholder open (the default library and plug-ins unless set).
    void setLookupEnvironment(RDAssetLookupEnvironment environment) { m_lookupEnvironment = std::move(environment); }
    // The library's operations an automatic download uses. Resolving to
    // local answers the asset once it is on the device (nothing when it did
    // not come); resolving answers false when the asset needs nothing, else
    // calls its completion later.
    using LocalResolver = std::function<void(std::string const&, std::function<void(std::optional<RDLibraryAsset>)>)>;
    using Resolver = std::function<bool(RDLibraryAsset const&, std::function<void(std::optional<OsError>)>)>;
    void setLocalResolver(LocalResolver resolver) { m_localResolver = std::move(resolver); }
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    // The reader's answer when it gives one; otherwise the book closes.
    bool shouldCloseDueToAssetDeletion() const
    {
        auto answer = m_assetViewController ? m_assetViewController->shouldCloseDueToAssetDeletion() : std::nullopt;
        return answer.value_or(true);
    }
    uint64_t stateFlags() const { return m_stateFlags; }
    bool stateShouldOpen() const { return m_stateShouldOpen; }
    void setStateShouldOpen(bool value) { m_stateShouldOpen = value; }
    bool stateShouldClose() const { return m_stateShouldClose; }
    // The presentation controller brackets a dismissal with these: timers
    // stop when it begins, and a reader still open is closed once it ended.
    void assetPresenterPrepareForDismissal();
    void assetPresenterDismissalDidEnd();
    bool successfullyOpened() const { return m_successfullyOpened; }
    // Every asset state the presenter went through, in order.
    std::vector<int64_t> const& assetStateHistory() const { return m_stateHistory; }

    void setCloseHandler(std::weak_ptr<RDAssetPresentingCloseHandling> handler) { m_closeHandler = std::move(handler); }

    // Seconds after which an open counts as confirmed.
    static double timeThresholdForOpenEvent();
    static void setTimeThresholdForOpenEvent(double seconds);

    // Where links that a book asks to open go (the scene manager by default).
    using URLOpener = std::function<void(OsURL const&, bool likelyUserInitiated)>;
    void setURLOpener(URLOpener opener) { m_urlOpener = std::move(opener); }
    // Schemes that a book may ask the program to open.
    static bool isAllowedBookURL(OsURL const&);

    // Where the finished state is kept (the default library unless set) and
    // who records it for the reading statistics (the service center's).
    void setLibrary(std::weak_ptr<RDLibrary> library)
    {
        m_library = std::move(library);
        m_libraryWasSet = true;
    }
    void setReadingActivityService(std::shared_ptr<ReadingActivityService> service) { m_readingActivityService = std::move(service); }

    // What became of a request to mark a book finished.
    enum class MarkFinishedResult { Marked, AlreadyFinished, NotFound, SaveFailed };
    using MarkFinishedCompletion = std::function<void(MarkFinishedResult)>;
    // The completion runs once, on the main queue; reading statistics and
    // analytics hear of the mark only once the library has kept it.
    void setFinishedForAssetID(std::string const& assetID, MarkFinishedCompletion completion);
    void setFinishedForAssetID(std::string const& assetID) override { setFinishedForAssetID(assetID, {}); }
    void assetViewControllerSetFinishedAndClose(PLAssetViewController&, std::string const& assetID) override;

    // The action of the Escape key command.
    static constexpr char const* closeBookKeyAction = "rdCloseBook:";
    // Asks the reader's own close path, as its close control does.
    void requestClose(bool animated);
    // Takes the book off the screen now, without asking the reader.
    void dismissAnimatedImmediate(bool animated, bool immediate);

    // The open book's file, presented to file coordination while it is open.
    std::shared_ptr<RDAssetPresentingFilePresenter> filePresenter() const { return m_filePresenter; }
    // The reading session that runs once the open is confirmed (nothing when none runs).
    std::optional<std::string> const& sessionID() const { return m_sessionID; }
    bool shouldTrackReadingSession() const;
    void beginReadingSessionForEventType(int64_t eventType);
    void endReadingSessionForEventType(int64_t eventType, std::function<void(bool)> completion);
    // Told when the book is full screen and when it closes (the scene
    // manager's minified flow controller unless set).
    void setMinifiedPresenter(std::weak_ptr<RDMinifiedPresenting> presenter)
    {
        m_minifiedPresenter = std::move(presenter);
        m_minifiedPresenterWasSet = true;
    }

    // Whether the reader closed because the book was read to its end.
    bool finishedConsuming() const { return m_finishedConsuming; }

    // PLAssetViewControllerDelegate
    bool assetViewControllerWillHideAnimated(PLAssetViewController&, bool animated, bool finishedConsuming, std::optional<OsError> const& error) override;
    bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const&, bool likelyUserInitiated) override;

    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;
    // Once the open is confirmed, an interaction starts a timer that promotes
    // the book in the reading-time tracker when it fires.
    void startInteractionTimer();
    void cancelInteractionTimerIfNeeded();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override;
    void appendDumpAttributes(std::string&) const override;
    ~RDBasePresentingViewController() override;

protected:
    RDBasePresentingViewController() = default;
    // Reports a book about to open to reading progress (the concrete
    // presenter does; nothing here).
    virtual void trackProgressForLibraryAsset(RDLibraryAsset const&) { }
    void setUpWithAssetViewController(std::string assetID, std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>,
        RDLibraryAssetProvider const*);
    void setAssetState(int64_t);
    void setUpWithPlaceholder(std::string assetID, std::shared_ptr<OsViewController> placeholder, std::shared_ptr<GZAssertion> const& hold,
        RDLibraryAssetProvider const*);

private:
    void commonInit();
    void autoDownloadAsset();
    void openAsset(RDLibraryAsset const&);
    void loadAssetVC();
    void loadWithAssetViewController(std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>);
    void installAssetViewController(std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>, std::shared_ptr<HXCoverAnimatingSource> const&);
    void willOpenBookAnimated(bool animated);
    void didOpenBookAnimated(bool animated);
    void updateLibraryAssetFromMetadataWithURL(std::optional<OsURL> const&, std::function<void()> completion);
    void waitForOngoingMigrationAttemptToFinish(RDLibraryAsset const&, std::function<void()> completion);
    std::shared_ptr<RDScenePresenting> scenePresenter() const;
    void setUpAccessibilityForPresentedBook();
    void startLibraryMonitorsForAsset(RDLibraryAsset const&);
    void downloadStatusNotification(OsNotification const&);
    void libraryOwnershipNotification(OsNotification const&);
    void progressStatusChanged(RDLibraryDownloadStatus const& previous);
    void updateAssetStateAndDownloadStatus(RDLibraryDownloadStatus const&);
    void updateBuyButtonProgressIfNeeded();
    void closeBook();
    void sendDeferredURLOpenRequests();
    void startBookSuccessfullyOpenedTimer();
    void cancelSuccessfullyOpenedTimerIfNeeded();
    void confirmBookSuccessfullyOpened();
    void updateLastOpenBookWithAssetID(std::optional<std::string> const&);
    void openURLNow(OsURL const&, bool likelyUserInitiated);

    std::string m_assetID;
    std::shared_ptr<PLAssetViewController> m_assetViewController;
    std::shared_ptr<PLHelper> m_assetHelper;
    RDLibraryAssetProvider const* m_libraryAssetProvider { nullptr };
    OsDictionary m_openOptions;
    int64_t m_assetState { RDAssetPresentingStateNone };
    uint64_t m_stateFlags { 0 };
    bool m_stateShouldOpen { true };
    bool m_successfullyOpened { false };
    bool m_isSupplementalContent { false };
    std::vector<int64_t> m_stateHistory { RDAssetPresentingStateNone };
    std::optional<std::vector<std::pair<OsURL, bool>>> m_deferredURLOpenRequests;
    std::shared_ptr<OsTimer> m_successfullyOpenedTimer;
    std::weak_ptr<RDAssetPresentingCloseHandling> m_closeHandler;
    URLOpener m_urlOpener;
    std::weak_ptr<RDLibrary> m_library;
    bool m_libraryWasSet { false };
    std::shared_ptr<ReadingActivityService> m_readingActivityService;
    std::shared_ptr<RDAssetPresentingFilePresenter> m_filePresenter;
    std::optional<std::string> m_sessionID;
    std::weak_ptr<RDMinifiedPresenting> m_minifiedPresenter;
    bool m_minifiedPresenterWasSet { false };
    bool m_finishedConsuming { false };
    std::shared_ptr<RDMinifiedPresenting> minifiedPresenter() const;

    std::shared_ptr<OsViewController> m_placeholderViewController;
    std::weak_ptr<RDAssetPresentingViewControllerHoldAnimationAssertion> m_holdAnimationAssertion;
    std::shared_ptr<RDTransitioningViewController> m_transitioningViewController;
    bool m_autoOpen { false };
    bool m_autoDownload { false };
    double m_autoOpenDelay { 0 };
    DownloadProgressBlock m_downloadProgressBlock;
    LoadAssetBlock m_loadAssetBlock;
    std::function<void()> m_errorCloseBlock;
    std::function<void()> m_transitionCompletedBlock;
    std::shared_ptr<RDAssetLookup> m_assetLookup;
    std::optional<RDAssetLookupEnvironment> m_lookupEnvironment;
    LocalResolver m_localResolver;
    Resolver m_resolver;
    std::shared_ptr<OsTimer> m_confirmActiveTimer;
    std::weak_ptr<RDContentOpenAnimating> m_assetPresenterAnimator;
    std::shared_ptr<RDLocation> m_openLocation;
    std::optional<OsImage> m_coverImage;
    std::optional<OsImage> m_coverShadowImage;
    std::shared_ptr<HXCoverAnimatingSource> m_coverAnimationSource;
    double m_assetPresenterCoverAspect { 0 };
    bool m_openInPlace { false };
    bool m_minifiedBarHidden { false };
    bool m_needToForcePagination { false };
    bool m_didOpenWhenWillOpenEnds { false };
    bool m_stateShouldClose { false };
    std::optional<RDLibraryDownloadStatus> m_progressStatus;
    double m_buyButtonProgress { 0 };
    std::vector<OsNotificationObserverRef> m_libraryObservers;
    void configureBuyButtonForProfile(PLUserPublishingProductProfile const&);
    std::shared_ptr<OsBarButtonItem> m_buyButtonItem;
    int64_t m_buyButtonModeState { 0 };
    bool m_buyButtonEnabled { true };
    std::string m_storeID;
    bool m_didFetchProfile { false };
    std::shared_ptr<ProfileFuture> m_sampleProfileFuture = ProfileFuture::create();
    ProfileFetcher m_profileFetcher;
    std::optional<OsValue> m_upSellData;
    std::shared_ptr<RDBookCacheController> m_bookCacheController;
    MigrationWaiter m_migrationWaiter;
    std::shared_ptr<RDImportInPlaceMonitor> m_importInPlaceMonitor;
};
