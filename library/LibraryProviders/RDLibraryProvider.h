#pragma once

#include "LYUIndexMapper.h"
#include "MWUIAsset.h"
#include "RDLibraryFetchRequest.h"

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MWUIDynamicArray;
class RDLibrary;
class RDLibraryProvider;

inline constexpr char const* kHXRecentBooksForceEmptyDefaultsKey = "HXRecentBooksForceEmpty";

class RDLibraryProviderDelegate {
public:
    virtual ~RDLibraryProviderDelegate() = default;
    virtual void libraryProviderContentDidLoad(RDLibraryProvider&, std::vector<MWUIAsset> const&) { }
    virtual void libraryProviderContentDidChange(RDLibraryProvider&, std::vector<MWUIAsset> const&) { }
};

// Where the lists fetch: one serial queue over the library for the process
// (lists may be given their own).
class RDLibraryProviderContext {
public:
    std::shared_ptr<RDLibrary> library;   // empty: the default library at each fetch
    OsDispatchQueueRef queue;
    static RDLibraryProviderContext const& sharedInstance();
};

// A live, named list of library books for the store's scripts: one fetch
// over the library, whose books become store-UI dictionaries in an
// observable array that receives batch updates as the library changes.
class RDLibraryProvider : public OsObject {
public:
    static std::shared_ptr<RDLibraryProvider> create(std::optional<RDLibraryFetchRequest> request, std::string name);
    static std::shared_ptr<RDLibraryProvider> create(std::optional<RDLibraryFetchRequest> request, std::string name, RDLibraryProviderContext context);
    ~RDLibraryProvider() override;

    // The named lists; a limit of 0 is no limit, except for the two recent
    // lists, which then hold one book.
    static std::shared_ptr<RDLibraryProvider> wantToReadLibraryProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> mySamplesLibraryProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> localStoreAssetsLibraryProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> recentLibraryAssetsProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> recentlyEngagedAssetsProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> recentAudiobookAssetProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> storeAssetProvider(uint64_t limit);
    static std::shared_ptr<RDLibraryProvider> searchLibraryProvider(std::string const& searchTerm, uint64_t limit);
    // The requests behind the named lists (the context picks the library).
    static RDLibraryFetchRequest requestForListNamed(std::string const& name, uint64_t limit);

    std::string const& name() const { return m_name; }
    std::shared_ptr<RDLibraryProviderDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDLibraryProviderDelegate> delegate) { m_delegate = std::move(delegate); }
    // The list's array; while the standard defaults hold true for
    // "HXRecentBooksForceEmpty", a new empty array on each call.
    std::shared_ptr<MWUIDynamicArray> dynamicArray() const;
    void setDynamicArray(std::shared_ptr<MWUIDynamicArray> array);
    OsDispatchQueueRef const& moc() const { return m_context.queue; }
    std::optional<RDLibraryFetchRequest> fetchRequest() const;

    // Swaps the fetch (on the list's queue, later); none empties the list.
    void configureFetchedResultsControllerWithFetchRequest(std::optional<RDLibraryFetchRequest> request);
    std::vector<MWUIAsset> assetsFromFetchRequestResults(std::vector<RDLibraryAsset> const& results) const;
    OsArray dictionariesFromAssets(std::vector<MWUIAsset> const& assets, uint64_t limit) const;
    // Waits for the work queued so far on the list's queue (tests).
    void waitUntilIdle() const;

    std::string className() const override { return "RDLibraryProvider"; }

protected:
    RDLibraryProvider() = default;
    void initWithFetchRequest(std::optional<RDLibraryFetchRequest> request, std::string name, RDLibraryProviderContext context);
    // Subclasses may mark the dictionaries of a fetch.
    virtual OsArray assetDictionariesForDynamicArrayWithFetchRequest(RDLibraryFetchRequest const& request, bool isInitialFetch,
        std::vector<MWUIAsset> const& matchedAssets);
    std::string logPrefix() const;

private:
    struct Controller;
    std::shared_ptr<RDLibrary> library() const;
    void configureDynamicArray();
    void performInitialFetch(std::shared_ptr<Controller> const& controller);
    void libraryDidChange();
    void controllerDidChangeContent(std::shared_ptr<Controller> const& controller, std::vector<RDLibraryAsset> const& fetched);

    std::string m_name;
    std::weak_ptr<RDLibraryProviderDelegate> m_delegate;
    std::optional<LYUIndexMapper> m_pendingUpdates;
    mutable std::mutex m_arrayLock;
    std::shared_ptr<MWUIDynamicArray> m_dynamicArray;
    RDLibraryProviderContext m_context;
    std::shared_ptr<Controller> m_fetchedResultsController;
    std::set<std::string> m_objectsToRefresh;
    OsNotificationObserverRef m_libraryObserver;
};
