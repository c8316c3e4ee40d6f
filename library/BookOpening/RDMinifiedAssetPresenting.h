#pragma once

#include "OsGeometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsViewController;
class PLAssetViewController;
class PLHelper;
class RDMinifiedPresenting;
class RDMinifiedAssetStatus;

// An open asset whose reader is not on screen: an audiobook playing in the
// mini bar, or the current book kept loaded for its page snapshot.
class RDMinifiedAssetPresenting {
public:
    virtual ~RDMinifiedAssetPresenting() = default;

    virtual void minifiedAssetPresenterWillOpenAssetMinified() { }
    virtual void minifiedAssetPresenterDidOpenAssetMinified() { }
    virtual void minifiedAssetPresenterWillCloseAssetMinified() { }
    virtual void minifiedAssetPresenterDidCloseAssetMinified() { }
    virtual void minifiedAssetPresenterDidOpenAssetFully() { }
    virtual void minifiedAssetPresenterDidCloseAssetFully() { }
    virtual void minifiedAssetPresenterDidReloadAssetViewController(std::shared_ptr<PLAssetViewController> const&) { }
    virtual void minifiedAssetPresenterWillLayoutAssetMinified() { }
    virtual void minifiedAssetPresenterDidLayoutAssetMinified() { }
    virtual void minifiedAssetPresenterPausePlayback() { }
    // Optional: a presenter that can toggle its playback says so.
    virtual bool respondsToMinifiedAssetPresenterTogglePlayback() const { return false; }
    virtual void minifiedAssetPresenterTogglePlayback() { }

    virtual std::shared_ptr<RDMinifiedPresenting> minifiedPresenter() const { return nullptr; }
    virtual std::string minifiedAssetPresenterAssetID() const = 0;
    // Yields the asset's view controller (none when it cannot be made), once.
    virtual void minifiedAssetPresenterAssetViewControllerFuture(std::function<void(std::shared_ptr<PLAssetViewController>)> completion)
    {
        completion(nullptr);
    }
    // The asset's view controller when it is already made (never waits).
    virtual std::shared_ptr<PLAssetViewController> minifiedAssetPresenterAssetViewControllerIfAvailable() const { return nullptr; }
    virtual std::shared_ptr<PLHelper> minifiedAssetPresenterAssetHelper() const { return nullptr; }
    // The audiobook's play state, when the plug-in offers one.
    virtual std::shared_ptr<RDMinifiedAssetStatus> minifiedAssetStatus() const { return nullptr; }
    virtual bool minifiedAssetPresenterIsAudiobook() const = 0;
    virtual bool minifiedAssetPresenterIsSupplementalContent() const { return false; }
    virtual bool minifiedAssetPresenterCanStayOpenInBackground() const { return false; }
    // Whether the plug-in's minified controller unloads the asset view
    // controller itself, so that the container has nothing to give back.
    virtual bool minifiedControllerShouldUnloadAssetViewController() const { return false; }
    // A store preview (the store-asset presenter class).
    virtual bool minifiedAssetPresenterIsStoreAssetPresenter() const { return false; }

    virtual std::shared_ptr<OsViewController> minifiedAssetPresenterMinibar() const { return nullptr; }
    // Optional: a toolbar docked in place of a mini bar.
    virtual std::shared_ptr<OsViewController> minifiedAssetPresenterToolbar() const { return nullptr; }
    virtual double minifiedAssetPresenterMinibarHeight() const { return 64; }
    virtual double minifiedAssetPresenterMinibarMaxWidth() const { return 0; }
    virtual double minifiedAssetPresenterMinibarFloatingHorizontalOffset() const { return 0; }
    virtual double minifiedAssetPresenterMinibarFloatingVerticalOffset() const { return 0; }
    virtual double minifiedAssetPresenterMinibarCornerRadius() const { return 0; }
    virtual bool minifiedAssetPresenterShouldAnimateOpenClose() const { return true; }
    virtual bool minifiedAssetPresenterShouldAnimateFromMinibar() const { return false; }
};

using RDMinifiedAssetPresenterRef = std::shared_ptr<RDMinifiedAssetPresenting>;
