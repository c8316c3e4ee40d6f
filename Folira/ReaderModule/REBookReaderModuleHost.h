#pragma once

#include "HXIntaroAssetViewControllerInfo.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsScopedNotificationObserver.h"
#include "OsViewController.h"
#include "PLAssetViewController.h"
#include "REBookReaderModuleViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class BookReaderHostEnvironment;
class OsView;
class REBookReaderModuleHost;

// What the EPUB plug-in knows of a book when it builds its reader.
struct REBookDescription {
    std::string assetID;
    std::string title;
    std::string author;
    std::string bookPath;
    bool isFixedLayout { false };
    std::string dcTermsContributor;
};

// Builds the reader module of a host; the host is passed so that the
// factory can take the book and the environment from it.
using REBookReaderModuleFactory = std::function<std::shared_ptr<REBookReaderModuleViewController>(REBookReaderModuleHost&)>;

// The view controller the shell sees for one open book. It shows nothing of
// its own: when its view is about to appear (or the shell says it will add
// it) it builds the reader module, embeds it filling its view and from then
// on passes every operation on. The opening calls that arrive before the
// module exists are recorded and replayed once, in order, right after it is
// embedded. In the background the module is frozen at its size behind a
// snapshot, blurred whenever the size asked for differs. Main thread only.
class REBookReaderModuleHost : public OsViewController, public PLAssetViewController {
public:
    // One recorded call and its arguments.
    struct Open { bool animated; };
    struct OpenToLocation { std::shared_ptr<RDLocation> location; bool animated; };
    struct JumpToBeginning { bool animated; };
    struct SetAssetIsPreordered { std::optional<int64_t> preordered; };
    struct WillOpen { bool animated; };
    struct UpdateToolbars { };
    struct UpdateCloseStateType { };
    struct UpdateToolbarsForOpenAnimation { };
    struct UpdateToolbarsAfterOpenAnimation { };
    using MethodCapture = std::variant<Open, OpenToLocation, JumpToBeginning, SetAssetIsPreordered, WillOpen, UpdateToolbars,
        UpdateCloseStateType, UpdateToolbarsForOpenAnimation, UpdateToolbarsAfterOpenAnimation>;

    static constexpr int64_t readerType = 6;

    static std::shared_ptr<REBookReaderModuleHost> create(std::shared_ptr<BookReaderHostEnvironment> hostEnvironmentProvider,
        REBookDescription book, REBookReaderModuleFactory moduleFactory);
    ~REBookReaderModuleHost() override;

    REBookDescription const& book() const { return m_book; }
    std::shared_ptr<BookReaderHostEnvironment> const& hostEnvironmentProvider() const { return m_hostEnvironmentProvider; }
    std::shared_ptr<REBookReaderModuleViewController> const& readerModuleViewController() const { return m_readerModuleViewController; }
    std::vector<MethodCapture> const& methodCalls() const { return m_methodCalls; }

    // PLAssetViewController
    std::shared_ptr<OsViewController> assetViewControllerViewController() override { return sharedAs<OsViewController>(); }
    std::string assetViewControllerAssetID() const override { return m_book.assetID; }
    std::string assetViewControllerDisplayTitle() const override { return m_book.title; }
    std::optional<OsURL> assetViewControllerURL() const override;
    void setAssetViewControllerDelegate(std::weak_ptr<PLAssetViewControllerDelegate>) override;
    void assetViewControllerWillOpen(bool animated) override;
    void assetViewControllerDidOpenAnimated(bool animated) override;
    void saveStateClosing(bool closing) override;
    void close() override;

    // The recorded group.
    void open(bool animated);
    void openToLocation(std::shared_ptr<RDLocation> location, bool animated);
    void jumpToBeginningAnimated(bool animated);
    void setAssetIsPreordered(std::optional<int64_t>);
    void assetViewControllerUpdateToolbars();
    void assetViewControllerUpdateCloseStateTypeIfNeeded();
    void assetViewControllerUpdateToolbarsForOpenAnimation();
    void assetViewControllerUpdateToolbarsAfterOpenAnimation();
    // Lost, with an error line, before the module exists.
    void saveStateClosingSuspending(bool closing, bool suspending);
    void requestClose(bool animated);
    // Before the module exists the purchase cannot be taken in: the
    // completion is called at once with false.
    void didPurchaseWithProductProfile(PLUserPublishingProductProfile const&, std::function<void(bool)> completion);
    void assetViewControllerPrepareForReload();
    void assetViewControllerWillEnterForeground();
    void assetViewControllerDidEnterBackground();
    void assetViewControllerDidCloseAnimated(bool animated);
    void setBuyButtonProgress(double);
    // Ignored before the module exists.
    void setUpSellData(std::optional<OsValue>);
    std::optional<OsValue> upSellData() const;
    void forceRepagination();
    void setFinishedForAssetID(std::string const&);
    // Builds the module now.
    void assetViewControllerWillAddView();

    std::shared_ptr<PLAssetOpenAnimating> contentOpenAnimator() const { return m_contentOpenAnimator; }
    void setContentOpenAnimator(std::shared_ptr<PLAssetOpenAnimating>);
    std::shared_ptr<HXBookPositionProcessing> bookPositionProcessor() const { return m_bookPositionProcessor; }
    void setBookPositionProcessor(std::shared_ptr<HXBookPositionProcessing>);
    HXIntaroAssetViewControllerInfo const& intaroInfo() const { return m_intaroInfo; }
    void setIntaroInfo(HXIntaroAssetViewControllerInfo);
    int64_t pageCountIncludingUpsell() const;
    std::shared_ptr<OsView> transitionContentView();
    bool prefersStatusBarHiddenDuringTransition() const;
    OsInterfaceOrientationMask supportedInterfaceOrientations() const override;
    // Once the module exists, actions go where it says.
    std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) override;
    // The child that decides the status bar and home indicator: the module.
    std::shared_ptr<OsViewController> childViewControllerForStatusBar() const { return m_readerModuleViewController; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;
    std::string className() const override { return "REBookReaderModuleHost"; }

    // The background freeze, as the application notifications drive it.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    std::shared_ptr<OsView> const& snapshotView() const { return m_snapshotView; }
    std::shared_ptr<OsView> const& blurView() const { return m_blurView; }
    // The size the module is frozen at while in the background.
    std::optional<OsSize> fixedSize() const { return m_fixedSize; }
    // Whether the module's view follows the host's edges (false while frozen).
    bool isModuleViewPinned() const { return m_moduleViewPinned; }

private:
    REBookReaderModuleHost(std::shared_ptr<BookReaderHostEnvironment>, REBookDescription, REBookReaderModuleFactory);
    void subscribe();
    void buildModuleIfNeeded();
    void replay(MethodCapture const&);
    void logEarlyCall() const;

    std::shared_ptr<BookReaderHostEnvironment> m_hostEnvironmentProvider;
    REBookDescription m_book;
    REBookReaderModuleFactory m_moduleFactory;
    std::shared_ptr<PLAssetOpenAnimating> m_contentOpenAnimator;
    OsAnyCancellable m_intaroInfoChangeObserver;
    HXIntaroAssetViewControllerInfo m_intaroInfo;
    std::shared_ptr<REBookReaderModuleViewController> m_readerModuleViewController;
    bool m_askingModuleForTarget { false };
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderModuleHost" };
    std::vector<MethodCapture> m_methodCalls;
    std::shared_ptr<HXBookPositionProcessing> m_bookPositionProcessor;
    std::vector<OsScopedNotificationObserver> m_subscribers;
    bool m_moduleViewPinned { false };
    std::optional<OsSize> m_fixedSize;
    std::shared_ptr<OsView> m_snapshotView;
    std::shared_ptr<OsView> m_blurView;
};
