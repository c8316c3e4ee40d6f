#include "RDDropSession.h"

#include "RDAppDelegate.h"
#include "RDAppSceneManager.h"
#include "RDAssetUtilities.h"

#include "OsApplication.h"
#include "OsBundle.h"
#include "OsDispatch.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsSecurityScopedAccess.h"
#include "OsUTType.h"
#include "OsUUID.h"

#include <filesystem>

namespace RDDropSessionDetail {

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "DragAndDrop");
    return log;
}

std::vector<std::string> identifiers(std::vector<OsUTType> const& types)
{
    std::vector<std::string> result;
    for (auto const& type : types)
        result.push_back(type.identifier());
    return result;
}

class ApplicationHost : public RDDropSessionHost {
public:
    std::vector<std::string> supportedFileImportTypes() const override { return identifiers(RDAppSceneManager::supportedFileImportTypes()); }
    std::vector<std::string> supportedAudiobookImportTypes() const override
    {
        return identifiers(RDAppSceneManager::supportedAudiobookImportTypes());
    }
    void handleImportURL(OsURL const& url, std::shared_ptr<HXTransaction> const& transaction,
        std::function<void(std::optional<RDLibraryAsset>)> completion) override
    {
        auto sceneManager = RDAppDelegate::sceneManager();
        if (!sceneManager) {
            OsDispatchQueue::main()->async([completion] { completion(std::nullopt); });
            return;
        }
        sceneManager->handleImportURLs({ url }, transaction, nullptr, [completion](RDAppSceneManager::ImportResults results) {
            std::optional<RDLibraryAsset> asset;
            if (results && !results->empty())
                asset = results->front();
            completion(std::move(asset));
        });
    }
    void addAssetToCollection(RDLibraryAsset const& asset, std::string const& collectionID) override
    {
        // The collections of the library are not kept on this platform yet.
        log().notice("RDDropSessionImportFiles: no collection {} to add {} to", OsPublic(collectionID), OsHashed(asset.assetID));
    }
    void openURL(OsURL const& url) override
    {
        auto delegate = RDAppDelegate::delegate();
        auto application = OsApplication::sharedApplication();
        if (delegate && application)
            delegate->applicationOpenURLOptions(*application, url, {});
    }
};

std::mutex hostLock;
std::shared_ptr<RDDropSessionHost> host;

bool isProviderTemporaryName(std::string const& name)
{
    return name.rfind(".itemprovider", 0) == 0 || name.rfind(OsItemProviderTemporaryFilePrefix, 0) == 0;
}

// Illegal, punctuation and control characters and "/:" at either end of a
// name would make a poor or unusable file name.
bool isTrimmedFromNameEnds(unsigned char c)
{
    return c < 0x20 || c == 0x7f || (c < 0x80 && std::ispunct(c));
}

std::string trimmedName(std::string name)
{
    while (!name.empty() && isTrimmedFromNameEnds(static_cast<unsigned char>(name.front())))
        name.erase(name.begin());
    while (!name.empty() && isTrimmedFromNameEnds(static_cast<unsigned char>(name.back())))
        name.pop_back();
    return name;
}

// The extension a dropped representation should carry: the file's own, or
// else the preferred one of its type.
std::optional<std::string> fileExtensionForURLAndType(OsURL const& url, std::string const& typeIdentifier)
{
    auto extension = url.pathExtension();
    if (!extension.empty() && !isProviderTemporaryName(url.lastPathComponent()))
        return extension;
    if (auto type = OsUTType::typeWithIdentifier(typeIdentifier)) {
        if (auto preferred = type->preferredFilenameExtension())
            return preferred;
    }
    if (!extension.empty())
        return extension;
    return std::nullopt;
}

void importURL(OsURL const& url, std::optional<std::string> const& collectionID, std::shared_ptr<HXTransaction> const& transaction,
    std::function<void(bool)> done)
{
    log().notice("RDDropSessionImportFiles: importURL: {}", OsHashed(url.filePath()));
    auto host = RDDropSessionCurrentHost();
    if (!host)
        return done(false);
    host->handleImportURL(url, transaction, [collectionID, done = std::move(done)](std::optional<RDLibraryAsset> asset) {
        done(asset.has_value());
        if (!asset || !collectionID || collectionID->empty())
            return;
        OsDispatchQueue::main()->async([asset = *asset, collectionID = *collectionID] {
            if (auto host = RDDropSessionCurrentHost())
                host->addAssetToCollection(asset, collectionID);
        });
    });
}

void importURLWithMove(OsURL const& url, std::string const& typeIdentifier, std::shared_ptr<OsItemProvider> const& provider,
    std::optional<std::string> const& collectionID, std::shared_ptr<HXTransaction> const& transaction, std::function<void(bool)> done)
{
    log().notice("RDDropSessionImportFiles: importURLWithMove: {}", OsHashed(url.filePath()));
    auto destination = RDDropSessionRenamedURLForItem(url, typeIdentifier, *provider);
    auto moved = destination ? OsFileManager::defaultManager()->moveItemAtURL(url, *destination)
                             : OsStatus(OsError("RDDropSessionErrorDomain", 1, "no temporary folder for the dropped file"));
    if (!moved) {
        log().error("RDDropSessionImportFiles: importURLWithMove: moveItemAtURL failed. url: {} destURL: {} error: {}", OsHashed(url.filePath()),
            OsHashed(destination ? destination->filePath() : std::string()), moved.error().description());
        return done(false);
    }
    importURL(*destination, collectionID, transaction, [destination = *destination, done = std::move(done)](bool imported) {
        // The moved copy was the application's own: it goes once imported.
        auto folder = std::filesystem::path(destination.filePath()).parent_path().string();
        if (auto removed = OsFileManager::defaultManager()->removeItemAtPath(folder); !removed)
            log().error("RDDropSessionImportFiles: removeItemAtURL failed. url: {} error: {}", OsHashed(destination.filePath()),
                removed.error().description());
        done(imported);
    });
}

void importItem(std::shared_ptr<OsItemProvider> const& provider, std::string const& typeIdentifier, std::optional<std::string> const& collectionID,
    std::shared_ptr<HXTransaction> const& transaction)
{
    provider->loadInPlaceFileRepresentationForTypeIdentifier(typeIdentifier,
        [provider, typeIdentifier, collectionID, transaction](std::optional<OsURL> url, bool isInPlace, std::optional<OsError> error) {
            log().notice("RDDropSessionImportFiles: importItem: type: {} isInPlace: {}", OsPublic(typeIdentifier), int(isInPlace));
            if (!url) {
                log().error("RDDropSessionImportFiles: importItem: loadInPlaceFileRepresentationForTypeIdentifier failed. url: {} error: {}",
                    OsHashed(std::string()), error ? error->description() : std::string("(null)"));
                return;
            }
            bool const accessStarted = OsURLStartAccessingSecurityScopedResource(*url);
            auto done = [url = *url, accessStarted](bool) {
                if (accessStarted)
                    OsURLStopAccessingSecurityScopedResource(url);
            };
            if (isInPlace)
                importURL(*url, collectionID, transaction, std::move(done));
            else
                importURLWithMove(*url, typeIdentifier, provider, collectionID, transaction, std::move(done));
        });
}

} // namespace RDDropSessionDetail

void RDDropSessionSetHost(std::shared_ptr<RDDropSessionHost> host)
{
    std::lock_guard lock(RDDropSessionDetail::hostLock);
    RDDropSessionDetail::host = std::move(host);
}

std::shared_ptr<RDDropSessionHost> RDDropSessionCurrentHost()
{
    std::lock_guard lock(RDDropSessionDetail::hostLock);
    if (!RDDropSessionDetail::host)
        RDDropSessionDetail::host = std::make_shared<RDDropSessionDetail::ApplicationHost>();
    return RDDropSessionDetail::host;
}

std::vector<std::string> RDDropSessionAcceptableTypesForDropOnLibrary()
{
    std::vector<std::string> types { OsTypeIdentifierUTF8PlainText, OsTypeIdentifierURL, OsUTType::pdf().identifier(), OsUTType::epub().identifier(),
        kRDUTITypeVerra, kRDUTITypeVerraAlternate, kRDUTITypeVerraJQA };
    if (auto host = RDDropSessionCurrentHost()) {
        for (auto const& type : host->supportedAudiobookImportTypes())
            types.push_back(type);
    }
    return types;
}

std::vector<std::string> RDDropSessionAcceptableTypesForFileImport()
{
    auto host = RDDropSessionCurrentHost();
    return host ? host->supportedFileImportTypes() : std::vector<std::string> {};
}

bool RDDropSessionHasURLItems(OsDropSession const& session)
{
    if (!session.canLoadURLObjects())
        return false;
    for (auto const& item : session.items()) {
        auto types = item->itemProvider() ? item->itemProvider()->registeredTypeIdentifiers() : std::vector<std::string> {};
        if (!types.empty() && types.front() == OsTypeIdentifierMapItem)
            return false;
    }
    return true;
}

bool RDDropSessionHasURLOrAcceptableItems(OsDropSession const& session, std::vector<std::string> const& types)
{
    if (!types.empty() && session.hasItemsConformingToTypeIdentifiers(types))
        return true;
    return RDDropSessionHasURLItems(session);
}

bool RDDropSessionHasFolder(OsDropSession const& session)
{
    return session.hasItemsConformingToTypeIdentifiers({ OsUTType::folder().identifier() });
}

void RDDropSessionFirstURL(std::shared_ptr<OsDropSession> const& session, std::function<void(std::optional<OsURL>)> handler)
{
    if (!session || !session->canLoadURLObjects())
        return;
    session->loadURLObjects([handler = std::move(handler)](std::vector<OsURL> urls) {
        if (!handler)
            return;
        if (urls.empty())
            return handler(std::nullopt);
        handler(urls.front());
    });
}

void RDDropSessionOpenFirstURL(std::shared_ptr<OsDropSession> const& session)
{
    RDDropSessionFirstURL(session, [](std::optional<OsURL> url) {
        if (!url)
            return;
        OsDispatchQueue::main()->async([url = *url] {
            if (auto host = RDDropSessionCurrentHost())
                host->openURL(url);
        });
    });
}

void RDDropSessionImportFiles(std::shared_ptr<OsDropSession> const& session, std::optional<std::string> const& collectionID,
    std::shared_ptr<HXTransaction> const& transaction)
{
    using namespace RDDropSessionDetail;
    if (!session)
        return;
    auto host = RDDropSessionCurrentHost();
    auto types = host ? host->supportedFileImportTypes() : std::vector<std::string> {};
    types.push_back(OsUTType::folder().identifier());
    for (auto const& item : session->items()) {
        auto const& provider = item->itemProvider();
        if (!provider)
            continue;
        auto chosen = std::find_if(types.begin(), types.end(), [&](std::string const& type) {
            return provider->hasRepresentationConformingToTypeIdentifier(type);
        });
        if (chosen == types.end()) {
            std::string registered;
            for (auto const& type : provider->registeredTypeIdentifiers())
                registered += (registered.empty() ? "" : ", ") + type;
            log().error("RDDropSessionImportFiles: Failed to find representation for drag item. registeredTypeIdentifiers: {}", OsPublic(registered));
            continue;
        }
        importItem(provider, *chosen, collectionID, transaction);
    }
}

std::optional<OsURL> RDDropSessionRenamedURLForItem(OsURL const& url, std::string const& typeIdentifier, OsItemProvider const& itemProvider)
{
    using namespace RDDropSessionDetail;
    auto name = url.lastPathComponent();
    if (isProviderTemporaryName(name)) {
        name = itemProvider.suggestedName().value_or(std::string());
        if (name.empty())
            name = OsBundle::mainBundle()->localizedString("Untitled", "", "");
        if (name.empty())
            name = "Untitled";
        if (auto extension = fileExtensionForURLAndType(url, typeIdentifier))
            name += "." + *extension;
        name = trimmedName(name);
    }
    // A name that cannot stand inside a folder (empty, or naming a folder
    // above) is replaced rather than letting the move leave the new folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        name = "Untitled";

    auto fileManager = OsFileManager::defaultManager();
    auto temporary = fileManager->temporaryDirectory();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto folder = (std::filesystem::path(temporary) / OsUUID::random().uuidString()).string();
        if (fileManager->fileExistsAtPath(folder))
            continue;
        auto created = fileManager->createDirectoryAtPath(folder, true);
        if (!created) {
            log().error("Could not create temporary folder. Error: {}", created.error().description());
            continue;
        }
        return OsURL::fileURL((std::filesystem::path(folder) / name).string(), url.hasDirectoryPath());
    }
    return std::nullopt;
}
