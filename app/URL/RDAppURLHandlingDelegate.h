#pragma once

#include "HXTransaction.h"

#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RDLocation;

// Opens books: the book flow.
class RDBookPresenting {
public:
    virtual ~RDBookPresenting() = default;
    virtual void showAssetWithTransaction(std::shared_ptr<HXTransaction> const&, std::string const& assetID,
        std::shared_ptr<RDLocation> const& location, OsDictionary const& options, std::function<void(bool)> completion) = 0;
    // Closes the books open in the transaction's window; the completion runs
    // once they are closed (at once when none is open).
    virtual void closeAllPresentersForSingleSceneWithTransaction(std::shared_ptr<HXTransaction> const&, bool animated,
        std::function<void()> completion)
    {
        if (completion)
            completion();
    }
};

// Shows the library, optionally at one book.
class RDLibraryCollectionPresenting {
public:
    virtual ~RDLibraryCollectionPresenting() = default;
    virtual void showLibraryWithTransaction(std::shared_ptr<HXTransaction> const&, bool animated,
        std::optional<std::string> const& assetID, std::function<void()> completion) = 0;
};

// Shows store pages and the store's tabs.
class RDStorePresenting {
public:
    virtual ~RDStorePresenting() = default;
    virtual void showStore(OsURL const&, std::optional<std::string> const& sourceApplication, OsValue const& annotation,
        std::shared_ptr<HXTransaction> const&) = 0;
    virtual bool storeHandleURL(std::optional<OsURL> const&, std::optional<std::string> const& sourceApplication,
        OsValue const& annotation, bool isLaunch, std::shared_ptr<HXTransaction> const&) = 0;
    virtual void showReadingNowWithTransaction(std::shared_ptr<HXTransaction> const&) = 0;
    virtual void showAudiobookStoreWithTransaction(std::shared_ptr<HXTransaction> const&) = 0;
    virtual void showMangaStoreWithTransaction(std::shared_ptr<HXTransaction> const&) = 0;
    virtual void showStoreSearchWithTransaction(std::shared_ptr<HXTransaction> const&) { }
    // A book's product page; resource type 0 for an audiobook, 2 for a book.
    virtual void storeShowBookWithStoreID(std::string const& /*storeID*/, int64_t /*resourceType*/, std::shared_ptr<HXTransaction> const&) { }
    // Several product pages, the focused one first.
    virtual void storeShowBooksWithStoreIDs(std::vector<std::string> const& /*storeIDs*/, std::vector<int64_t> const& /*resourceTypes*/,
        int64_t /*focusedIndex*/, std::shared_ptr<HXTransaction> const&, bool /*needsAnalyticsLinkData*/) { }
    // The alert that an item cannot be downloaded without a connection.
    virtual void displayOffineCannotDownloadErrorForContentType(int64_t /*contentType*/, std::shared_ptr<HXTransaction> const&) { }
    virtual void displayBookUnavailableInStorefrontErrorWithTransaction(std::shared_ptr<HXTransaction> const&) { }
};

// What the URL handler asks of its owner (the scene manager).
class RDAppURLHandlingDelegate {
public:
    virtual ~RDAppURLHandlingDelegate() = default;
    virtual std::shared_ptr<RDBookPresenting> bookPresenter() = 0;
    virtual std::shared_ptr<RDLibraryCollectionPresenting> libraryCollectionPresenter() = 0;
    virtual std::shared_ptr<RDStorePresenting> storePresenter() = 0;
    // A new show-asset transaction for the scene the given transaction names.
    virtual std::shared_ptr<HXTransaction> newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const&) = 0;
    // Whether parental restrictions allow the book store.
    virtual bool isBookStoreAllowed() { return true; }
    // The store page of a book by its store identifier, when known.
    virtual std::optional<OsURL> bookUrlForStoreId(std::string const&) { return std::nullopt; }
};
