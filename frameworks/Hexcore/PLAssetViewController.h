#pragma once

#include "OsError.h"
#include "OsURL.h"

#include <memory>
#include <optional>
#include <string>

class OsViewController;
class PLAssetViewController;

// What a reader asks of the view controller that hosts it.
class PLAssetViewControllerDelegate {
public:
    virtual ~PLAssetViewControllerDelegate() = default;
    // A close drag started, and was abandoned.
    virtual void assetViewControllerAttemptClose(PLAssetViewController&, bool /*animated*/) { }
    virtual void assetViewControllerCancelledClose(PLAssetViewController&, bool /*animated*/) { }
    // True while the shell shows the reader only to take its picture.
    virtual bool isHostedForSnapshotting() const { return false; }
    // The reader asks to be closed (its close control, a key, or an error).
    virtual bool assetViewControllerWillHideAnimated(PLAssetViewController&, bool animated, bool finishedConsuming,
        std::optional<OsError> const& error) = 0;
    // The book asks to open a link outside itself; the flag says whether a
    // person's gesture started it.
    virtual bool assetViewControllerOpenURL(PLAssetViewController&, OsURL const&, bool likelyUserInitiated) = 0;
    // The reader's "mark as finished"; nothing happens without an asset ID.
    virtual void setFinishedForAssetID(std::string const& /*assetID*/) { }
    // The same, then the book closes.
    virtual void assetViewControllerSetFinishedAndClose(PLAssetViewController&, std::string const& /*assetID*/) { }
};

// The view controller of a reader plug-in that shows one book.
class PLAssetViewController {
public:
    virtual ~PLAssetViewController() = default;
    virtual std::shared_ptr<OsViewController> assetViewControllerViewController() = 0;
    virtual std::string assetViewControllerAssetID() const = 0;
    virtual std::string assetViewControllerDisplayTitle() const = 0;
    virtual std::optional<OsURL> assetViewControllerURL() const { return std::nullopt; }
    // Optional: whether the reader closes when its book leaves the library
    // (nothing: the reader does not say, and it closes).
    virtual std::optional<bool> shouldCloseDueToAssetDeletion() const { return std::nullopt; }

    std::shared_ptr<PLAssetViewControllerDelegate> assetViewControllerDelegate() const { return m_assetDelegate.lock(); }
    virtual void setAssetViewControllerDelegate(std::weak_ptr<PLAssetViewControllerDelegate> delegate) { m_assetDelegate = std::move(delegate); }

    virtual void assetViewControllerWillOpen(bool /*animated*/) { }
    virtual void assetViewControllerDidOpenAnimated(bool /*animated*/) { }
    virtual void saveStateClosing(bool /*closing*/) { }
    virtual void close() { }

private:
    std::weak_ptr<PLAssetViewControllerDelegate> m_assetDelegate;
};
