#pragma once

#include "RDAudiobookPlayer.h"

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GZCoalescingCallBlock;
class PLAnnotationProvider;
class PLPluginRegistry;
class RDLibrary;
class RDLibraryManagedObjectContext;
class RDMediaLibraryCache;
struct OsManagedObjectContextNotification;
struct OsNotification;

// Two values of one global annotation, widened from single precision.
struct RDLibraryAssetIsNewManagerProgressInfo {
    double readingProgress { 0 };
    double highWaterMark { 0 };
    static RDLibraryAssetIsNewManagerProgressInfo initWithReadingProgress(float readingProgress, float highWaterMark)
    {
        return { double(readingProgress), double(highWaterMark) };
    }
    bool operator==(RDLibraryAssetIsNewManagerProgressInfo const&) const = default;
};

class RDLibraryAssetIsNewManagerDelegate {
public:
    virtual ~RDLibraryAssetIsNewManagerDelegate() = default;
    virtual bool isSyncingEnabledForIsNewManager(class RDLibraryAssetIsNewManager&) { return false; }
    virtual void processedButNoHighWaterUpdateForAssetsWithIDs(std::vector<std::string> const&) { }
    virtual void willMarkAssetFinished(std::string const& /*assetID*/, bool /*finished*/, std::optional<OsDate> /*finishedDate*/) { }
};

// Keeps what the library derives from the user's reading in step: each
// book's new flag (new until the annotation store holds an annotation for
// it; an audiobook until the media library reports it played), the new
// flag of series containers, reading progress and its high-water mark from
// the book's reading position, the next-in-series flag, and the EPUB
// identifier of local books. Driven by saves of the two stores, ownership
// changes, the audiobook player and explicit requests.
class RDLibraryAssetIsNewManager : public OsObject, public RDAudiobookObserver {
public:
    struct Dependencies {
        std::shared_ptr<RDMediaLibraryCache> mediaLibrary;
        std::shared_ptr<PLPluginRegistry> pluginRegistry;
        std::shared_ptr<RDAudiobookPlayer> player;
        // How long a pass waits for the media library's answers before it
        // goes on without them.
        double mediaLibraryWaitSeconds { 30 };
        double seriesCoalescingDelaySeconds { 2.0 };
    };
    static std::shared_ptr<RDLibraryAssetIsNewManager> initWithLibrary(std::shared_ptr<RDLibrary> library,
        std::shared_ptr<PLAnnotationProvider> annotationProvider, OsDispatchQueueRef queue);
    static std::shared_ptr<RDLibraryAssetIsNewManager> initWithLibrary(std::shared_ptr<RDLibrary> library,
        std::shared_ptr<PLAnnotationProvider> annotationProvider, OsDispatchQueueRef queue, Dependencies dependencies);
    ~RDLibraryAssetIsNewManager() override;

    std::shared_ptr<RDLibrary> const& library() const { return m_library; }
    std::shared_ptr<PLAnnotationProvider> const& annotationProvider() const { return m_annotationProvider; }
    std::shared_ptr<RDLibraryAssetIsNewManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDLibraryAssetIsNewManagerDelegate> delegate) { m_delegate = std::move(delegate); }

    // Identifiers, or none for every asset; an empty list does nothing.
    void resetIsNewForAssetIDs(std::optional<std::vector<std::string>> assetIDs);
    void resetIsNewIfNeeded() { resetIsNewForAssetIDs(std::nullopt); }
    void resetProgressHighWaterMarkForAssetIDs(std::optional<std::vector<std::string>> assetIDs);
    void resetProgressHighWaterMarkIfNeeded() { resetProgressHighWaterMarkForAssetIDs(std::nullopt); }
    void resetSeriesContainerSortAuthorForAssetIDs(std::vector<std::string> const& assetIDs);
    void updateStaleEpubIDs();
    void updateLibraryAssetEpubIDsHandling(std::optional<std::string> epubID, std::function<void()> foundAssetHandler);
    void resetReadingProgressWatermark();

    void mocDidSave(OsManagedObjectContextNotification const& notification);
    void libraryDidSave(OsNotification const& notification);
    void libraryOwnershipDidChange(OsNotification const& notification);
    void playerStateDidChangeFrom(RDAudiobookPlayer& player, int64_t from, int64_t to) override;

    std::set<std::string> markedAssets() const;
    // Waits for the passes queued so far (tests).
    void waitUntilIdle();
    std::string className() const override { return "RDLibraryAssetIsNewManager"; }

private:
    RDLibraryAssetIsNewManager() = default;
    void setUp();
    void resetIsNew(std::optional<std::vector<std::string>> const& assetIDs);
    void resetProgress(std::optional<std::vector<std::string>> const& assetIDs);
    void signalSeries(std::set<std::string> seriesIDs);
    void cloudSyncAssets(std::vector<std::string> const& assetIDs);
    void processEpubIDForAssetIDs(std::vector<std::string> const& assetIDs);
    void processEpubIDForLibraryAssets(RDLibraryManagedObjectContext& context, std::vector<struct RDLibraryAsset> const& assets,
        std::optional<std::string> const& handlingEpubID, std::function<void()> const& foundAssetHandler);
    bool resetNextForSeriesID(std::string const& seriesID, RDLibraryManagedObjectContext& context);
    std::shared_ptr<RDLibraryManagedObjectContext> newContext() const;

    std::shared_ptr<RDLibrary> m_library;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
    std::weak_ptr<RDLibraryAssetIsNewManagerDelegate> m_delegate;
    Dependencies m_dependencies;
    std::set<std::string> m_markedAssets;
    std::set<std::string> m_seriesBooks;
    OsDispatchQueueRef m_workerQueue;
    OsDispatchQueueRef m_markedAssetsQueue;
    OsDispatchQueueRef m_processEPUBIDQueue;
    OsDispatchQueueRef m_processSeriesBooksQueue;
    std::shared_ptr<GZCoalescingCallBlock> m_coalescedSeriesBooks;
    uint64_t m_saveObserver { 0 };
    OsNotificationObserverRef m_libraryObserver;
    OsNotificationObserverRef m_ownershipObserver;
};
