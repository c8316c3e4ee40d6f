#pragma once

#include "RDAssetPresenting.h"
#include "RDLibraryAssetProvider.h"
#include "RDLibraryItemStateProvider.h"
#include "RDMinifiedAssetPresenting.h"

#include "OsObject.h"
#include "OsPassthroughSubject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsView;
class OsViewController;
class PLAssetViewController;


// What the book flow and the presenters ask of the minified flow controller.
class RDMinifiedPresenting {
public:
    virtual ~RDMinifiedPresenting() = default;
    using PresenterCompletion = std::function<void(RDMinifiedAssetPresenterRef)>;
    virtual void minifiedPresenterAssetPresenterForAssetIdentifier(std::string const& assetID, OsDictionary const& options, PresenterCompletion) = 0;
    virtual RDMinifiedAssetPresenterRef minifiedPresenterAssetCurrentPresenterForAssetID(std::string const& assetID) const = 0;
    virtual std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresentersForAssetIDs(std::set<std::string> const&) const = 0;
    virtual std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresenters() const = 0;
    virtual void minifiedPresenterPrepareToOpen(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion) = 0;
    virtual void minifiedPresenterAddPresenter(RDMinifiedAssetPresenterRef const&) = 0;
    virtual void minifiedPresenterClose(RDMinifiedAssetPresenterRef const&, std::function<void()> completion = {}) = 0;
    virtual void minifiedPresenterPause(RDMinifiedAssetPresenterRef const&) = 0;
    virtual void minifiedPresenterDidOpenAssetID(std::string const& assetID) = 0;
    virtual void minifiedPresenterDidCloseAssetID(std::string const& assetID, bool finishedConsuming) = 0;
    virtual void setShouldIgnoreCurrentBookNotifications(bool) = 0;
};

// The scene manager's side of the mini bar.
class RDMinifiedFlowControllerDelegate {
public:
    virtual ~RDMinifiedFlowControllerDelegate() = default;
    // Adopts mini-bar view controllers as children.
    virtual std::shared_ptr<OsViewController> minifiedFlowControllerMinibarContainingViewController() = 0;
    virtual std::shared_ptr<OsView> minifiedFlowControllerTabBarView() { return nullptr; }
    // The vertical position above which the mini bar sits.
    virtual double minifiedFlowControllerMinibarBottomGuideWithViewController(std::shared_ptr<OsViewController> const&) = 0;
    virtual void minifiedFlowControllerRequestShowStoreForStoreID(std::string const& /*storeID*/, std::shared_ptr<OsViewController> const&) { }
    virtual std::optional<std::string> minifiedFlowControllerPresentedAssetID() { return std::nullopt; }
    virtual void minifiedFlowControllerDock(std::shared_ptr<OsViewController> const& /*toolbar*/) { }
    virtual void minifiedFlowControllerUndock(std::shared_ptr<OsViewController> const& /*toolbar*/) { }
    // The root bar's now-playing mini player (with audiobook previews in now playing).
    virtual void minifiedFlowControllerDockMiniPlayer(std::shared_ptr<OsViewController> const& /*minibar*/) { }
    virtual void minifiedFlowControllerUndockMiniPlayer() { }
};

// Builds presenters for assets that have none yet (the library's and the store's).
struct RDMinifiedAssetPresenterFactory {
    std::function<void(RDLibraryAsset const&, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&, RDMinifiedPresenting::PresenterCompletion)>
        presenterWithLibraryAsset;
    std::function<void(OsDictionary const& storeAsset, OsDictionary const&, std::shared_ptr<RDMinifiedPresenting> const&,
        RDMinifiedPresenting::PresenterCompletion)>
        presenterWithStoreAsset;
};

// Keeps the open assets whose reader is not on screen: the audiobook that
// plays in the mini bar and the current book kept loaded, hidden, for its
// page snapshot. Decides which presenter has which role, moves their
// readers in and out of the hidden container and shows the mini bar.
// One per process; main thread only.
class RDMinifiedFlowController : public OsObject, public RDMinifiedPresenting {
public:
    static std::shared_ptr<RDMinifiedFlowController> create();

    void setDelegate(std::weak_ptr<RDMinifiedFlowControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setLibraryAssetProvider(std::shared_ptr<RDLibraryAssetProvider> provider) { m_libraryAssetProvider = std::move(provider); }
    void setPresenterFactory(RDMinifiedAssetPresenterFactory factory) { m_factory = std::move(factory); }
    // Every asset presenter of every scene (for toolbar updates).
    void setAssetPresentersProvider(std::function<std::vector<std::shared_ptr<RDAssetPresenting>>()> provider)
    {
        m_assetPresentersProvider = std::move(provider);
    }
    // Whether the application shows several windows (the platform's answer by default).
    void setMultiWindowEnabled(std::function<bool()> enabled) { m_multiWindowEnabled = std::move(enabled); }
    // The key window's root view controller, which hosts the hidden container.
    void setSnapshotContainerHost(std::function<std::shared_ptr<OsViewController>()> host) { m_snapshotHost = std::move(host); }

    // Presenters and roles. The set is nothing, not empty, when no presenter is held.
    std::optional<std::vector<RDMinifiedAssetPresenterRef>> const& minifiedAssetPresenters() const { return m_presenters; }
    // Sends after every change of the set.
    std::shared_ptr<OsPassthroughSubject<OsVoid>> minifiedAssetPresentersChanges() const { return m_presentersChanges; }
    RDMinifiedAssetPresenterRef audioBookAssetPresenter() const { return m_audioBookAssetPresenter; }
    RDMinifiedAssetPresenterRef currentBookAssetPresenter() const { return m_currentBookAssetPresenter; }
    bool minibarVisible() const { return m_minibarVisible; }
    bool isRTL() const { return m_isRTL; }
    bool shouldIgnoreCurrentBookNotifications() const { return m_shouldIgnoreCurrentBookNotifications; }
    bool removingHostedVC() const { return m_removingHostedVC; }
    std::shared_ptr<OsView> minibarContainerView() const { return m_minibarContainerView; }
    std::shared_ptr<OsViewController> snapshotContainerViewController() const { return m_snapshotContainerViewController; }

    // RDMinifiedPresenting
    void minifiedPresenterAssetPresenterForAssetIdentifier(std::string const& assetID, OsDictionary const& options, PresenterCompletion) override;
    void minifiedPresenterAssetPresenterForStoreAsset(OsDictionary const& storeAsset, OsDictionary const& options, PresenterCompletion);
    RDMinifiedAssetPresenterRef minifiedPresenterAssetCurrentPresenterForAssetID(std::string const& assetID) const override;
    std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresentersForAssetIDs(std::set<std::string> const&) const override;
    std::vector<RDMinifiedAssetPresenterRef> minifiedPresenterAssetCurrentPresenters() const override;
    void minifiedPresenterPrepareToOpen(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion) override;
    void minifiedPresenterOpen(RDMinifiedAssetPresenterRef const& presenter) { minifiedPresenterAddPresenter(presenter); }
    void minifiedPresenterAddPresenter(RDMinifiedAssetPresenterRef const&) override;
    void minifiedPresenterOpenMinified(RDMinifiedAssetPresenterRef const&);
    void minifiedPresenterClose(RDMinifiedAssetPresenterRef const&, std::function<void()> completion = {}) override;
    void minifiedPresenterCloseWithError(RDMinifiedAssetPresenterRef const&, std::optional<OsError> const&, bool isRetry);
    void minifiedPresenterPause(RDMinifiedAssetPresenterRef const&) override;
    void minifiedPresenterOpenStorePageForStoreID(RDMinifiedAssetPresenterRef const&, std::string const& storeID,
        std::shared_ptr<OsViewController> const& from);
    void minifiedPresenterDidOpenAssetID(std::string const& assetID) override;
    void minifiedPresenterDidCloseAssetID(std::string const& assetID, bool finishedConsuming) override;
    void minifiedPresenterDidReloadAssetViewController(std::shared_ptr<PLAssetViewController> const&);
    bool minifiedPresenterCanOpenPresenterOverCurrentPresenter(RDMinifiedAssetPresenterRef const&, RDAssetPresenting const* current) const;
    void setShouldIgnoreCurrentBookNotifications(bool ignore) override { m_shouldIgnoreCurrentBookNotifications = ignore; }

    bool presenterIsAudiobookPreview(RDMinifiedAssetPresenterRef const&) const;
    void closeMinifiedPresenter(RDMinifiedAssetPresenterRef const&, bool animated, std::function<void()> completion);

    // The hidden container of current-book readers.
    void addPresenterViewControllerToSnapshotContainer(RDMinifiedAssetPresenterRef const&, bool createAssetPresentingViewController,
        std::function<void()> completion);
    void removePresentersViewControllerFromSnapshotContainer(RDMinifiedAssetPresenterRef const&, std::function<void()> completion);

    // The mini bar.
    bool legacyMinibarBehavior() const;
    void setMinibarVisible(bool visible, bool animated, std::function<void()> completion);
    void layoutPresenterMinibar(RDMinifiedAssetPresenterRef const&);
    void layoutPresenterMinibar(RDMinifiedAssetPresenterRef const&, bool visible, std::shared_ptr<OsViewController> const& target);
    void hideToolbarAnimated(bool animated, std::function<void()> completion);
    void notifyToolbars();
    void toggleMinibarVisibility() { setMinibarVisible(!m_minibarVisible, true, {}); }
    bool shouldAnimateAssetWithAssetIDFromMinibar(std::string const& assetID) const;

    std::string className() const override { return "RDMinifiedFlowController"; }

private:
    RDMinifiedFlowController() = default;
    std::shared_ptr<RDLibraryAssetProvider> libraryAssetProvider() const;
    bool multiWindowEnabled() const;
    // One change of the presenter set: the edit runs on a copy, which is then
    // stored (nothing when empty) and announced.
    void changePresenters(std::function<void(std::vector<RDMinifiedAssetPresenterRef>&)> const& edit);
    // Several edits announced as one change.
    void beginPresentersChange();
    void endPresentersChange();
    bool holdsPresenterWithAssetID(std::string const& assetID) const;
    void removePresenter(RDMinifiedAssetPresenterRef const&, char const* method);
    void addPresenter(RDMinifiedAssetPresenterRef const&, char const* method);
    void detachMinibar(RDMinifiedAssetPresenterRef const&);
    void adoptMinibar(RDMinifiedAssetPresenterRef const&);
    void postPresentersUpdated();

    std::weak_ptr<RDMinifiedFlowControllerDelegate> m_delegate;
    std::shared_ptr<RDLibraryAssetProvider> m_libraryAssetProvider;
    RDMinifiedAssetPresenterFactory m_factory;
    std::function<std::vector<std::shared_ptr<RDAssetPresenting>>()> m_assetPresentersProvider;
    std::function<bool()> m_multiWindowEnabled;
    std::function<std::shared_ptr<OsViewController>()> m_snapshotHost;

    bool m_minibarVisible { false };
    bool m_isRTL { false };
    bool m_shouldIgnoreCurrentBookNotifications { true };
    bool m_removingHostedVC { false };
    int m_changeDepth { 0 };
    bool m_changePending { false };
    std::optional<std::vector<RDMinifiedAssetPresenterRef>> m_presenters;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_presentersChanges;
    std::shared_ptr<OsView> m_minibarContainerView;
    RDMinifiedAssetPresenterRef m_audioBookAssetPresenter;
    RDMinifiedAssetPresenterRef m_currentBookAssetPresenter;
    std::shared_ptr<OsViewController> m_snapshotContainerViewController;
};
