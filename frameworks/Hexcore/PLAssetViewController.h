#pragma once

#include "HXMutableFutureValue.h"
#include "OsError.h"
#include "OsURL.h"
#include "PLUserPublishingProductProfile.h"

#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsViewController;
class PLAssetViewController;
class RDLocation;

// The asset property under which a reader reports its reading progress (a
// number from 0 to 1).
inline constexpr char const* HXAssetReadingProgressKey = "HXAssetReadingProgressKey";

// A set of CFIs of content a reader shows or hides.
struct HXCFISet {
    std::vector<std::string> cfis;
    bool operator==(HXCFISet const&) const = default;
};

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
    // Reading progress and statistics, for readers that report them.
    virtual void assetViewControllerAssetPropertyChanged(PLAssetViewController&, OsDictionary const& /*properties*/) { }
    virtual void assetViewControllerSignificantReadingLocationChange(PLAssetViewController&) { }
    virtual bool readingStatisticsEnabled() const { return false; }
    virtual void assetViewControllerWillHideContentWithCFIs(PLAssetViewController&, HXCFISet const&) { }
    virtual void assetViewControllerDidShowContentWithCFIs(PLAssetViewController&, HXCFISet const&) { }
    // The store's offer for a sample's book, arriving later; none when the
    // shell has no store to ask.
    virtual std::shared_ptr<HXMutableFutureValue<PLUserPublishingProductProfile>> assetViewControllerProductProfile(PLAssetViewController&)
    {
        return nullptr;
    }
    // A sample's buy button was pressed; the completion runs once, with
    // whether the book was bought (never, without a store).
    virtual void assetViewControllerRequestToBuy(PLAssetViewController&, std::function<void(bool)> completion)
    {
        if (completion)
            completion(false);
    }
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

    // The type of the book's asset, as its plug-in names it.
    virtual std::string assetViewControllerAssetType() const { return {}; }
    // Opens the book where it was left, or at a location.
    virtual void open(bool /*animated*/) { }
    virtual void openToLocation(std::shared_ptr<RDLocation> /*location*/, bool /*animated*/) { }
    virtual void jumpToBeginningAnimated(bool /*animated*/) { }
    virtual void assetViewControllerUpdateToolbars() { }
    virtual void assetViewControllerUpdateCloseStateTypeIfNeeded() { }
    // Optional: the number of pages including an upsell page (nothing: the
    // reader cannot tell).
    virtual std::optional<int64_t> assetViewControllerPageCountIncludingUpsell() const { return std::nullopt; }
    // Reads the book file's metadata again; called off the main thread
    // inside a coordinated read of the file.
    virtual void loadMetadata() { }
    // Optional: whether the reader shows a book opened in place (nothing:
    // the reader does not say).
    virtual std::optional<bool> assetOpenedInPlace() const { return std::nullopt; }
    virtual void setAssetOpenedInPlace(bool /*openedInPlace*/) { }
    // Readers that show a preorder differently take the flag (1: preordered).
    virtual void setAssetIsPreordered(std::optional<int64_t>) { }
    // Readers of books that came from the store.
    virtual void forceRepagination() { }
    virtual void setUpSellData(std::optional<OsValue>) { }
    virtual void setBuyButtonProgress(double) { }
    // Optional: the download of a book not yet all on the device (download
    // state 0 none, 1 downloading, 2 failed, 3 done; the library's asset
    // state; progress 0 to 1).
    virtual bool respondsToSetDownloadState() const { return false; }
    virtual void setDownloadStateAssetStateProgressValue(int64_t /*downloadState*/, int64_t /*assetState*/, double /*progress*/) { }
    // Readers that reload after a purchase or an import.
    virtual void assetViewControllerPrepareForReload() { }
    virtual void assetViewControllerDidCloseAnimated(bool) { }

private:
    std::weak_ptr<PLAssetViewControllerDelegate> m_assetDelegate;
};
