#include "RDAppImportCoordinator.h"

#include "RDAsset.h"
#include "RDBookIdentifier.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistImporting.h"
#include "RDResolveAssetForImportOperation.h"

#include "OsLog.h"

namespace RDAppImportCoordinatorDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "BookImport");
    return log;
}

// The library may be brought into view at most once in this many seconds,
// so that a batch of imports does not keep switching to it.
inline constexpr double libraryShowInterval = 15;
}

struct RDAppImportCoordinator::Import {
    OsURL url;
    bool importInPlace { false };
    bool showLibraryAllCollection { false };
    bool switchToLibrary { false };
    bool mayShowLibrary { false };
    std::shared_ptr<HXTransaction> transaction;
    ReasonedCompletion completion;
    std::string failureReason;
    std::shared_ptr<RDResolveAssetForImportOperation> resolve;
    // The outcome, once known; called out in order by deliverInOrder.
    std::optional<std::optional<RDLibraryAsset>> outcome;
    bool delivered { false };
    bool released { false };
    bool finished { false };
    bool ended { false };
};

std::shared_ptr<RDAppImportCoordinator> RDAppImportCoordinator::create()
{
    auto coordinator = std::shared_ptr<RDAppImportCoordinator>(new RDAppImportCoordinator);
    coordinator->m_lastImportedBookTimestamp = OsDate::now().secondsSinceReferenceDate - 16;
    coordinator->m_queue = OsDispatchQueue::create("RDAppImportCoordinator.queue");
    return coordinator;
}

std::shared_ptr<RDLibrary> RDAppImportCoordinator::mainLibrary() const
{
    return m_hasLibrary ? m_library.lock() : RDLibrary::defaultLibrary();
}

void RDAppImportCoordinator::importBookFromURL(OsURL const& url, bool openAfterImport, bool importInPlace, bool showLibraryAllCollection,
    bool switchToLibrary, std::shared_ptr<HXTransaction> const& transaction, Completion completion)
{
    ReasonedCompletion reasoned;
    if (completion)
        reasoned = [completion = std::move(completion)](std::optional<RDLibraryAsset> result, std::string const&) { completion(std::move(result)); };
    importBookFromURL(url, openAfterImport, importInPlace, showLibraryAllCollection, switchToLibrary, transaction, std::move(reasoned));
}

void RDAppImportCoordinator::importBookFromURL(OsURL const& url, bool, bool importInPlace, bool showLibraryAllCollection, bool switchToLibrary,
    std::shared_ptr<HXTransaction> const& transaction, ReasonedCompletion completion)
{
    using namespace RDAppImportCoordinatorDetail;
    double now = OsDate::now().secondsSinceReferenceDate;
    auto import = std::make_shared<Import>();
    import->url = url;
    import->importInPlace = importInPlace;
    import->showLibraryAllCollection = showLibraryAllCollection;
    import->switchToLibrary = switchToLibrary;
    import->mayShowLibrary = now - m_lastImportedBookTimestamp > libraryShowInterval;
    m_lastImportedBookTimestamp = now;
    import->transaction = transaction;
    import->completion = std::move(completion);
    import->resolve = RDResolveAssetForImportOperation::initWithURL(url);
    ++m_pending;
    m_awaitingDelivery.push_back(import);
    m_queue->async([weak = weakAs<RDAppImportCoordinator>(), import] {
        auto self = weak.lock();
        log().notice("importBookFromURL: start. url: {},", OsHashed(import->url.absoluteString()));
        // Suspended until this import's book has gone to the list writer
        // (or the import ended): imports start one at a time.
        if (self)
            self->m_queue->suspend();
        import->resolve->start();
        OsDispatchQueue::main()->async([weak, import] {
            if (auto self = weak.lock())
                return self->runImport(import);
            if (import->completion)
                import->completion(std::nullopt, {});
        });
    });
}

void RDAppImportCoordinator::runImport(std::shared_ptr<Import> const& import)
{
    using namespace RDAppImportCoordinatorDetail;
    if (import->resolve->failed()) {
        log().error("importBookFromURL: RDResolveAssetForImportOperation failed.");
        deliver(import, std::nullopt);
        return finish(import);
    }
    if (auto delegate = m_delegate.lock()) {
        if (import->showLibraryAllCollection)
            delegate->importCoordinatorShowLibraryAllCollection(import->transaction);
        else if (import->mayShowLibrary && !import->importInPlace && import->switchToLibrary)
            delegate->importCoordinatorShowLibrary(import->transaction);
    }
    identify(import);
}

void RDAppImportCoordinator::identify(std::shared_ptr<Import> const& import)
{
    using namespace RDAppImportCoordinatorDetail;
    auto library = mainLibrary();
    OsURL resolved = *import->resolve->resultURL();
    if (!library) {
        log().error("importBookFromURL: no library. url: {}", OsHashed(resolved.absoluteString()));
        deliver(import, std::nullopt);
        return finish(import);
    }
    // A source that examines files answers later; the answer is taken only
    // when a source took the request.
    auto taken = std::make_shared<bool>(false);
    auto weak = weakAs<RDAppImportCoordinator>();
    *taken = library->examineURL(resolved, [weak, import, taken, resolved](RDAssetRef asset, std::optional<OsError> error) {
        OsDispatchQueue::main()->async([weak, import, taken, resolved, asset, error] {
            auto self = weak.lock();
            if (!self || !*taken)
                return;
            if (asset)
                return self->startImport(import, asset->assetID());
            log().error("importBookFromURL: examineURL failed. url: {} error: {}", OsHashed(resolved.absoluteString()),
                error ? error->description() : std::string("(null)"));
            self->noteFailure(import, error);
            self->deliver(import, std::nullopt);
            self->finish(import);
        });
    });
    if (*taken)
        return;
    auto assetID = RDBookIdentifier::identifierFromBookPath(resolved.filePath());
    if (!assetID) {
        log().error("importBookFromURL: identifierFromBookPath failed. url: {}", OsHashed(resolved.absoluteString()));
        noteFailure(import, assetID.error());
        deliver(import, std::nullopt);
        return finish(import);
    }
    startImport(import, *assetID);
}

void RDAppImportCoordinator::startImport(std::shared_ptr<Import> const& import, std::string const& assetID)
{
    using namespace RDAppImportCoordinatorDetail;
    auto library = mainLibrary();
    OsURL resolved = *import->resolve->resultURL();
    log().notice("importBookFromURL: checkAlreadyInLibrary start. assetID: {} url: {}", OsHashed(assetID), OsHashed(resolved.absoluteString()));
    auto weak = weakAs<RDAppImportCoordinator>();
    // The library must have read its sources before it can say whether it
    // holds the book.
    library->performWhenLoaded([weak, library, import, assetID, resolved] {
        library->performBackgroundReadOnlyBlock([weak, library, import, assetID, resolved] {
            auto existing = library->libraryAssetWithAssetID(assetID);
            bool update = existing && (existing->state == 1 || existing->state == 2);
            OsDispatchQueue::main()->async([weak, library, import, resolved, update, assetID] {
                auto self = weak.lock();
                if (!self)
                    return;
                log().notice("importBookFromURL: import start. url: {} update: {}", OsHashed(resolved.absoluteString()), update ? 1 : 0);
                // The identifier is known: the importer need not read the
                // package again for it.
                OsDictionary options;
                if (!assetID.empty())
                    options.set(RDImportAssetIDOptionKey, assetID);
                bool taken = library->importURL(
                    resolved, false, options,
                    [weak, import](RDAssetRef asset, std::optional<OsError> error) {
                        OsDispatchQueue::main()->async([weak, import, asset, error] {
                            if (auto self = weak.lock())
                                self->importDidComplete(import, asset, error);
                        });
                    },
                    [weak, import] {
                        OsDispatchQueue::main()->async([weak, import] {
                            if (auto self = weak.lock())
                                self->release(import);
                        });
                    });
                if (!taken) {
                    // Nothing took the file; an answer that came anyway wins.
                    OsDispatchQueue::main()->async([weak, import] {
                        auto self = weak.lock();
                        if (!self || import->finished)
                            return;
                        self->importDidComplete(import, nullptr,
                            RDLibraryDataSourceError(kRDLibraryDataSourceErrorUnhandledRequest, "no data source imports this file"));
                    });
                }
            });
        });
    });
}

void RDAppImportCoordinator::importDidComplete(std::shared_ptr<Import> const& import, std::shared_ptr<RDAsset> const& asset,
    std::optional<OsError> const& error)
{
    using namespace RDAppImportCoordinatorDetail;
    if (import->finished)
        return;
    if (!asset) {
        log().error("importBookFromURL: importCompletion: import failed. error: {}", error ? error->description() : std::string("(null)"));
        noteFailure(import, error);
        deliver(import, std::nullopt);
        return finish(import);
    }
    log().notice("importBookFromURL: importCompletion start. assetID: {} error: {}", OsHashed(asset->assetID()),
        error ? error->description() : std::string("(null)"));
    auto library = mainLibrary();
    if (!library) {
        deliver(import, asset->libraryAsset());
        return finish(import);
    }
    auto weak = weakAs<RDAppImportCoordinator>();
    library->performBackgroundReadOnlyBlock([weak, library, import, asset] {
        auto libraryAsset = library->libraryAssetWithAssetID(asset->assetID());
        if (!libraryAsset) {
            log().error("\"importBookFromURL: importCompletion: libraryAssetWithAssetID failed. assetID: {}\"", OsHashed(asset->assetID()));
            // The library has not listed the book yet; the import's own asset describes it.
            OsDispatchQueue::main()->async([weak, import, asset] {
                if (auto self = weak.lock())
                    self->importDidResolveAsset(import, asset->libraryAsset(), asset);
            });
            return;
        }
        library->assetForLibraryAsset(*libraryAsset, [weak, import, asset, libraryAsset](RDAssetRef sourceAsset, std::optional<OsError>) {
            OsDispatchQueue::main()->async([weak, import, asset, libraryAsset, sourceAsset] {
                if (auto self = weak.lock())
                    self->importDidResolveAsset(import, *libraryAsset, sourceAsset ? sourceAsset : asset);
            });
        });
    });
}

void RDAppImportCoordinator::importDidResolveAsset(std::shared_ptr<Import> const& import, RDLibraryAsset const& libraryAsset,
    std::shared_ptr<RDAsset> const& asset)
{
    using namespace RDAppImportCoordinatorDetail;
    deliver(import, libraryAsset);
    bool canShow = !import->importInPlace && asset && asset->state() == 1;
    // No cloud documents container on this device: the book stays in the
    // library folder it was imported into.
    log().notice("importBookFromURL: end. assetID: {} dataSource: {} finalURL: {}", OsHashed(asset->assetID()),
        OsPublic(asset->dataSourceIdentifier()), OsHashed(asset->url().absoluteString()));
    handleImportedAndPotentiallyMigratedAsset(asset, canShow, import->transaction);
    finish(import);
}

void RDAppImportCoordinator::handleImportedAndPotentiallyMigratedAsset(std::shared_ptr<RDAsset> const& asset, bool canShow,
    std::shared_ptr<HXTransaction> const& transaction)
{
    auto library = mainLibrary();
    if (!asset || !library)
        return;
    std::string assetID = asset->assetID();
    library->addCustomOperationBlock([weak = weakAs<RDAppImportCoordinator>(), library, assetID, canShow, transaction] {
        auto self = weak.lock();
        auto libraryAsset = library->libraryAssetOnMainQueueWithAssetID(assetID);
        auto delegate = self ? self->m_delegate.lock() : nullptr;
        if (canShow && libraryAsset && delegate && delegate->importCoordinatorShowAsset(assetID, transaction))
            return;
        library->updateLibraryAssetWithID(assetID, OsDate::now());
    });
}

void RDAppImportCoordinator::deliver(std::shared_ptr<Import> const& import, std::optional<RDLibraryAsset> result)
{
    if (import->outcome)
        return;
    import->outcome = std::move(result);
    deliverInOrder();
}

void RDAppImportCoordinator::deliverInOrder()
{
    // An import that was asked for later may end first (a damaged file fails
    // at once); its requester still hears after those asked for before it.
    while (!m_awaitingDelivery.empty() && m_awaitingDelivery.front()->outcome) {
        auto import = m_awaitingDelivery.front();
        m_awaitingDelivery.pop_front();
        import->delivered = true;
        if (import->completion) {
            auto result = std::move(*import->outcome);
            std::string reason = result ? std::string() : import->failureReason;
            import->completion(std::move(result), reason);
        }
        didEnd(import);
    }
}

void RDAppImportCoordinator::didEnd(std::shared_ptr<Import> const& import)
{
    // Pending until both the completion was called and the import finished.
    if (import->ended || !import->delivered || !import->finished)
        return;
    import->ended = true;
    --m_pending;
}

void RDAppImportCoordinator::release(std::shared_ptr<Import> const& import)
{
    if (import->released)
        return;
    import->released = true;
    m_queue->resume();
}

void RDAppImportCoordinator::noteFailure(std::shared_ptr<Import> const& import, std::optional<OsError> const& error)
{
    if (error && import->failureReason.empty())
        import->failureReason = RDImportFailureReason(*error);
}

void RDAppImportCoordinator::finish(std::shared_ptr<Import> const& import)
{
    if (import->finished)
        return;
    import->finished = true;
    import->resolve->cleanup();
    release(import);
    deliver(import, std::nullopt);
    didEnd(import);
}
