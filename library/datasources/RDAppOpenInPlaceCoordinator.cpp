#include "RDAppOpenInPlaceCoordinator.h"

#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsLog.h"

std::shared_ptr<RDAppOpenInPlaceCoordinator> RDAppOpenInPlaceCoordinator::create()
{
    return std::shared_ptr<RDAppOpenInPlaceCoordinator>(new RDAppOpenInPlaceCoordinator);
}

std::shared_ptr<RDAppOpenInPlaceCoordinator> RDAppOpenInPlaceCoordinator::create(std::weak_ptr<RDAppURLHandlingDelegate> sceneManager,
    std::weak_ptr<RDLibrary> library)
{
    auto coordinator = create();
    coordinator->m_hasSceneManager = !sceneManager.expired();
    coordinator->m_sceneManager = std::move(sceneManager);
    coordinator->m_hasLibrary = !library.expired();
    coordinator->m_library = std::move(library);
    return coordinator;
}

std::shared_ptr<RDLibrary> RDAppOpenInPlaceCoordinator::mainLibrary() const
{
    return m_hasLibrary ? m_library.lock() : RDLibrary::defaultLibrary();
}

std::shared_ptr<RDAppURLHandlingDelegate> RDAppOpenInPlaceCoordinator::sceneManager() const
{
    if (m_hasSceneManager)
        return m_sceneManager.lock();
    return RDAppDelegate::sceneManager();
}

std::shared_ptr<RDBookPresenting> RDAppOpenInPlaceCoordinator::bookPresenter() const
{
    auto manager = sceneManager();
    return manager ? manager->bookPresenter() : nullptr;
}

std::shared_ptr<HXTransaction> RDAppOpenInPlaceCoordinator::newShowAssetTransactionFromExistingTransaction(
    std::shared_ptr<HXTransaction> const& transaction) const
{
    auto manager = sceneManager();
    return manager ? manager->newShowAssetTransactionFromExistingTransaction(transaction) : nullptr;
}

void RDAppOpenInPlaceCoordinator::openInPlace(OsURL const& url, std::shared_ptr<HXTransaction> const& transaction)
{
    OsCheckMainThread(__FILE__, __LINE__, __func__);
    auto library = mainLibrary();
    if (!library) {
        OsLog::defaultLog().error("[RDAppDelegate] openInPlace: no library");
        return;
    }
    auto weak = weakAs<RDAppOpenInPlaceCoordinator>();
    std::weak_ptr<RDLibrary> weakLibrary = library;
    library->performBackgroundReadOnlyBlock([weak, weakLibrary, url, transaction] {
        auto library = weakLibrary.lock();
        if (!library)
            return;
        auto const& log = OsLog::defaultLog();
        log.info("[RDAppDelegate] About to invoke openInPlace: {}", OsHashed(url.absoluteString()));
        library->importURL(url, true, {}, [weak, weakLibrary, url, transaction](RDAssetRef asset, std::optional<OsError> error) {
            auto const& log = OsLog::defaultLog();
            log.info("[RDAppDelegate] openInPlace: completion called, asset identifier is: {}",
                OsPublic(asset ? asset->dataSourceIdentifier() : std::string("(null)")));
            auto library = weakLibrary.lock();
            // Whatever refused the file already said why; nothing is shown.
            if (!asset || !library) {
                if (error)
                    log.error("[RDAppDelegate] openInPlace: {}", error->description());
                log.info("[RDAppDelegate] openInPlace complete. showThisURL(NO) Asset url((null)) assetID((null)) dataSourceIdentifier((null))");
                return;
            }
            library->performBackgroundReadOnlyBlock([weak, weakLibrary, url, transaction, asset] {
                auto library = weakLibrary.lock();
                if (!library)
                    return;
                auto const& log = OsLog::defaultLog();
                log.info("[RDAppDelegate] asking for a libraryAsset ...");
                auto libraryAsset = library->libraryAssetWithAssetID(asset->assetID());
                if (!libraryAsset) {
                    log.error("[RDAppDelegate] We do NOT have a library asset but we do have a RDAsset with assetID: {} and dataSourceIdentifier: {}",
                        OsHashed(asset->assetID()), OsPublic(asset->dataSourceIdentifier()));
                    return;
                }
                log.info("[RDAppDelegate] We do have a libraryAsset with assetID: {} and dataSourceIdentifier: {}", OsHashed(asset->assetID()),
                    OsPublic(asset->dataSourceIdentifier()));
                library->assetForLibraryAsset(*libraryAsset, [weak, url, transaction, hadIdentifier = !asset->assetID().empty()](RDAssetRef received, std::optional<OsError>) {
                    OsLog::defaultLog().info("[RDAppDelegate] openInPlace complete. showThisURL({}) Asset url({}) assetID({}) dataSourceIdentifier({})",
                        OsPublic(hadIdentifier ? "YES" : "NO"), OsHashed(received ? received->url().absoluteString() : std::string("(null)")),
                        OsHashed(received ? received->assetID() : std::string("(null)")),
                        OsPublic(received ? received->dataSourceIdentifier() : std::string("(null)")));
                    OsDispatchQueue::main()->async([weak, url, transaction, received] {
                        auto self = weak.lock();
                        if (!self || !received)
                            return;
                        self->showAsset(received, url, transaction);
                    });
                });
            });
        });
    });
}

void RDAppOpenInPlaceCoordinator::showAsset(RDAssetRef const& asset, OsURL const& url, std::shared_ptr<HXTransaction> const& transaction)
{
    auto library = mainLibrary();
    if (!library)
        return;
    library->addCustomOperationBlock([weak = weakAs<RDAppOpenInPlaceCoordinator>(), asset, url, transaction] {
        OsDispatchQueue::main()->async([weak, asset, url, transaction] {
            auto self = weak.lock();
            if (!self)
                return;
            auto library = self->mainLibrary();
            if (asset->state() != 1) {
                if (library)
                    library->updateLibraryAssetWithID(asset->assetID(), OsDate::now());
                return;
            }
            auto showTransaction = self->newShowAssetTransactionFromExistingTransaction(transaction);
            OsLog::defaultLog().debug("====== Attempt to show asset url({}) assetID({})", OsHashed(url.absoluteString()), OsHashed(asset->assetID()));
            // The file stays readable while the open-in-place source holds
            // the book (it keeps the security-scoped access and ends it when
            // the book is forgotten), so no access is started here that
            // nothing would end.
            auto presenter = self->bookPresenter();
            if (!presenter)
                return;
            OsDictionary options;
            options.set(RDBookPresentingSecureKey, true);
            options.set(RDBookPresentingOpenInPlaceKey, true);
            presenter->showAssetWithTransaction(showTransaction, asset->assetID(), nullptr, options, nullptr);
        });
    });
}
