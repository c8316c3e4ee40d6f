#pragma once

#include "HXTransaction.h"
#include "RDLibraryAsset.h"

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsURL.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class RDAsset;
class RDLibrary;

// What the import coordinator asks of the scenes (the scene manager).
class RDAppImportCoordinatorDelegate {
public:
    virtual ~RDAppImportCoordinatorDelegate() = default;
    virtual void importCoordinatorShowLibraryAllCollection(std::shared_ptr<HXTransaction> const&) { }
    virtual void importCoordinatorShowLibrary(std::shared_ptr<HXTransaction> const&) { }
    // Opens the book; the transaction is the request's, or a new one when
    // the delegate prefers a scene of its own for the book (the delegate
    // decides and may answer another transaction). Answers false when it
    // did not open the book.
    virtual bool importCoordinatorShowAsset(std::string const& assetID, std::shared_ptr<HXTransaction> const&) { return false; }
};

// Runs the import of one file handed to the application: makes it local
// (copied into the caches Inbox when it lies outside the documents folder),
// decides the book's identity, has the library import it, and then opens the
// book or marks it recently opened. Imports start one after another: the
// coordinator's queue stays suspended from the start of one import until its
// book has been handed to the library list's writer (or the import ended),
// so that the list writes of imports arriving close together are written as
// one. Each import's completion still comes once, in the order the imports
// were asked for, and only once its book is recorded. One coordinator lives
// for the process.
class RDAppImportCoordinator : public OsObject {
public:
    static std::shared_ptr<RDAppImportCoordinator> create();

    // The library imported into; the default library when not set.
    void setLibrary(std::weak_ptr<RDLibrary> library)
    {
        m_library = std::move(library);
        m_hasLibrary = true;
    }
    std::shared_ptr<RDLibrary> mainLibrary() const;
    void setDelegate(std::weak_ptr<RDAppImportCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    // Main thread. The completion (may be empty) gets the library asset of
    // the imported book, or nothing when the import failed, exactly once, on
    // the main queue. openAfterImport is accepted and not consulted: a book
    // opens when it is present and was not imported in place.
    using Completion = std::function<void(std::optional<RDLibraryAsset>)>;
    void importBookFromURL(OsURL const&, bool openAfterImport, bool importInPlace, bool showLibraryAllCollection, bool switchToLibrary,
        std::shared_ptr<HXTransaction> const&, Completion);
    // The same, with a failed import's short public reason (see
    // RDImportFailureReason; empty when none is known, and on success).
    using ReasonedCompletion = std::function<void(std::optional<RDLibraryAsset>, std::string const& failureReason)>;
    void importBookFromURL(OsURL const&, bool openAfterImport, bool importInPlace, bool showLibraryAllCollection, bool switchToLibrary,
        std::shared_ptr<HXTransaction> const&, ReasonedCompletion);

    // Imports started and not yet finished (queued ones included).
    int64_t pendingImportCount() const { return m_pending; }

    std::string className() const override { return "RDAppImportCoordinator"; }

private:
    RDAppImportCoordinator() = default;
    struct Import;
    void runImport(std::shared_ptr<Import> const&);
    void identify(std::shared_ptr<Import> const&);
    void startImport(std::shared_ptr<Import> const&, std::string const& assetID);
    void importDidComplete(std::shared_ptr<Import> const&, std::shared_ptr<RDAsset> const&, std::optional<OsError> const&);
    void importDidResolveAsset(std::shared_ptr<Import> const&, RDLibraryAsset const&, std::shared_ptr<RDAsset> const&);
    void handleImportedAndPotentiallyMigratedAsset(std::shared_ptr<RDAsset> const&, bool canShow, std::shared_ptr<HXTransaction> const&);
    void deliver(std::shared_ptr<Import> const&, std::optional<RDLibraryAsset> result);
    void noteFailure(std::shared_ptr<Import> const&, std::optional<OsError> const&);
    // The next import may start (once per import).
    void release(std::shared_ptr<Import> const&);
    void finish(std::shared_ptr<Import> const&);
    // Calls the completions that are due, oldest request first.
    void deliverInOrder();
    void didEnd(std::shared_ptr<Import> const&);

    double m_lastImportedBookTimestamp { 0 };
    OsDispatchQueueRef m_queue;
    std::weak_ptr<RDLibrary> m_library;
    bool m_hasLibrary { false };
    std::weak_ptr<RDAppImportCoordinatorDelegate> m_delegate;
    std::atomic<int64_t> m_pending { 0 };
    // Main thread: imports whose completion has not been called, in the
    // order they were asked for.
    std::deque<std::shared_ptr<Import>> m_awaitingDelivery;
};
