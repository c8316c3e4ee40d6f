#include "PLEPubProofingHelper.h"

#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "PLProofingPaths.h"

#include "HXAssertionReporting.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsNotificationCenter.h"
#include "OsURL.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace PLEPubProofingHelperDetail {

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "PLEPubProofingHelper");
    return log;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string joined(std::vector<std::string> const& items)
{
    std::string text;
    for (auto const& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string trimmingSlashes(std::string const& text)
{
    auto first = text.find_first_not_of('/');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of('/') - first + 1);
}

std::string appendingComponent(std::string base, std::string const& component)
{
    if (base.empty() || base.back() != '/')
        base += '/';
    return base + component;
}

} // namespace PLEPubProofingHelperDetail

std::shared_ptr<PLEPubProofingHelper> PLEPubProofingHelper::create(OsDictionary const& metadata, std::shared_ptr<PLEpubInfoSource> store)
{
    auto hash = metadata.find("Package Hash");
    if (!hash || !hash->isString())
        return nullptr;
    auto helper = std::shared_ptr<PLEPubProofingHelper>(new PLEPubProofingHelper);
    helper->m_packageHash = hash->stringValue();
    helper->m_assetID = helper->m_packageHash;
    auto type = metadata.find("AssetType");
    helper->m_assetType = type && type->isString() && !type->stringValue().empty() ? type->stringValue() : "Unknown";
    helper->m_store = store ? std::move(store) : PLEpubInfoSource::sharedInstance();
    return helper;
}

std::optional<std::string> PLEPubProofingHelper::databaseKey() const
{
    return PLBookInfo::databaseKeyFromStoreIdAndUniqueId(OsValue(), OsValue(m_packageHash));
}

std::shared_ptr<OsManagedObjectContext> PLEPubProofingHelper::bookMoc()
{
    if (!m_bookMoc)
        m_bookMoc = m_store->newManagedObjectContextWithPrivateQueueConcurrency();
    return m_bookMoc;
}

std::shared_ptr<PLBookInfo> PLEPubProofingHelper::bookInfoOnContext()
{
    auto key = databaseKey();
    if (!m_bookInfo && key && !key->empty())
        m_bookInfo = m_store->existingBookInfoForDatabaseKey(m_assetID, bookMoc());
    return m_bookInfo;
}

void PLEPubProofingHelper::performBlockUsingBookInfoAndWait(std::function<void(std::shared_ptr<PLBookInfo> const&)> const& block)
{
    if (!block)
        return;
    auto context = bookMoc();
    context->performAndWait([&] { block(bookInfoOnContext()); });
}

bool PLEPubProofingHelper::syncWillStartWithDestRootPath(std::string const& path)
{
    m_dstRootPath = path;
    return true;
}

std::string PLEPubProofingHelper::bundleName() const
{
    if (!m_hostManifestMetadata)
        return {};
    auto value = m_hostManifestMetadata->find("BundleName");
    return value && value->isString() ? PLEPubProofingHelperDetail::trimmingSlashes(value->stringValue()) : std::string();
}

OsDictionary PLEPubProofingHelper::syncInfo(int32_t syncType) const
{
    auto url = OsURL::fileURL(PLEPubProofingHelperDetail::appendingComponent(m_dstRootPath, bundleName()), true);
    return OsDictionary { { "assetURL", url.absoluteString() }, { "syncType", int64_t(syncType) } };
}

std::optional<std::string> PLEPubProofingHelper::manifestPathForPath(std::string const& path) const
{
    if (m_dstRootPath.empty() || path.rfind(m_dstRootPath, 0) != 0)
        return std::nullopt;
    return path.substr(m_dstRootPath.size());
}

std::optional<std::vector<std::string>> PLEPubProofingHelper::clientManifestGivenHostManifestContainer(PRManifestContainer const& hostManifest,
    std::function<void()> const&)
{
    std::optional<std::vector<std::string>> result;
    auto context = bookMoc();
    context->performAndWait([&] { result = decideClientManifest(hostManifest, bookInfoOnContext()); });
    return result;
}

std::optional<std::vector<std::string>> PLEPubProofingHelper::decideClientManifest(PRManifestContainer const& hostManifest,
    std::shared_ptr<PLBookInfo> bookInfo)
{
    auto const& log = PLEPubProofingHelperDetail::log();
    m_hostManifestMetadata = hostManifest.metadata;
    auto bundle = bundleName();
    if (bundle.empty()) {
        log.notice("No bundleName given in metadata");
        return std::nullopt;
    }
    // Everything below is joined to the proofing folder.
    if (auto valid = hostManifest.validateHostPaths(); !valid || m_dstRootPath.empty()) {
        log.error("Host manifest refused: {}", valid ? std::string("no destination folder") : valid.error().description());
        return std::nullopt;
    }
    auto syncType = hostManifest.syncType;
    auto center = OsNotificationCenter::defaultCenter();
    center->postNotificationName(PLEpubProofingHelperSyncWillStart, sharedAs<OsObject>(), syncInfo(syncType));

    auto key = databaseKey();
    bool clearPersistentCache = false;
    auto acceptAll = [&] {
        log.notice("No existing book.  Accepting all the files");
        std::vector<std::string> paths;
        for (auto const& asset : hostManifest.manifest)
            paths.push_back(asset.path());
        m_clientManifest = paths;
    };

    if (syncType == int32_t(PRSyncType::Restore)) {
        log.notice("Performing Restore");
        if (bookInfo && bookInfo->url() && key && m_deleteAssetIDsHandler)
            m_deleteAssetIDsHandler({ *key });
        if (bookInfo)
            clearPersistentCache = true;
        acceptAll();
    } else if (!bookInfo) {
        if (syncType == int32_t(PRSyncType::Initial) || syncType == int32_t(PRSyncType::Incremental))
            log.notice("Book doesn't exist yet");
        acceptAll();
    } else if (syncType == int32_t(PRSyncType::Initial)) {
        log.notice("Performing Initial Sync");
        std::vector<std::string> added;
        std::set<std::string> deleted;
        std::vector<std::string> updated;
        diffManifest(hostManifest, bundle, added, deleted, updated);
        log.notice("added: {}", PLEPubProofingHelperDetail::joined(added));
        log.notice("deleted: {}", PLEPubProofingHelperDetail::joined({ deleted.begin(), deleted.end() }));
        log.notice("updated: {}", PLEPubProofingHelperDetail::joined(updated));
        deleteFilePathsInSet(deleted);
        added.insert(added.end(), updated.begin(), updated.end());
        m_clientManifest = added;
    } else if (syncType == int32_t(PRSyncType::Incremental)) {
        log.notice("Performing Incremental Sync");
        std::vector<std::string> wanted;
        std::set<std::string> deleted;
        for (auto const& asset : hostManifest.manifest) {
            auto type = asset.modifyType();
            if (type == 3) {
                deleted.insert(asset.path());
            } else if (type == 2 || type == 4) {
                wanted.push_back(asset.path());
            } else {
                HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "modifyType",
                    asset.path() + " came in with a modifType = " + std::to_string(type) + " which is unsupported in an incremental update");
            }
        }
        log.notice("added/updated: {}", PLEPubProofingHelperDetail::joined(wanted));
        log.notice("deleted: {}", PLEPubProofingHelperDetail::joined({ deleted.begin(), deleted.end() }));
        deleteFilePathsInSet(deleted);
        m_clientManifest = wanted;
    } else {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "syncType", "Unknown syncType");
    }

    // A change of the package's structure invalidates everything parsed from it.
    if (bookInfo && !clearPersistentCache && m_clientManifest) {
        std::set<std::string> wanted;
        for (auto const& path : *m_clientManifest)
            wanted.insert(PLEPubProofingHelperDetail::lowercased(path));
        std::vector<std::string> structural;
        if (auto bundlePath = bookInfo->bookBundlePath()) {
            structural.push_back(PLEPubProofingHelperDetail::appendingComponent(*bundlePath, "META-INF/container.xml"));
            structural.push_back(PLEPubProofingHelperDetail::appendingComponent(*bundlePath, "META-INF/com.kestrane.folira.display-options.xml"));
        }
        for (auto keyName : { "parserOPFPath", "parserNCXPath" }) {
            auto value = bookInfo->valueForKey(keyName);
            if (value.isString() && !value.stringValue().empty())
                structural.push_back(value.stringValue());
        }
        for (auto const& path : structural) {
            auto manifestPath = manifestPathForPath(path);
            if (manifestPath && wanted.count(PLEPubProofingHelperDetail::lowercased(*manifestPath))) {
                log.notice("A major change occured.  Marking book for persistentCache clear");
                clearPersistentCache = true;
                break;
            }
        }
    }
    if (clearPersistentCache && bookInfo) {
        log.notice("Clearing persistent cache");
        center->postNotificationName(PLEpubProofingHelperSyncWillDeleteBookPersistentCache, sharedAs<OsObject>(), syncInfo(syncType));
        bookInfo->resetAsNewlyDownloaded();
        bookInfo->setBookTitle(std::nullopt);
        bookInfo->setOptionalString("sortTitle", std::nullopt);
        bookInfo->setBookAuthor(std::nullopt);
        bookInfo->setOptionalString("sortAuthor", std::nullopt);
    }
    if (!bookInfo) {
        log.notice("Create new book");
        bookInfo = bookMoc()->insertNewObject<PLBookInfo>("PLBookInfo");
        if (!bookInfo) {
            HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "bookInfo", "bookInfo");
            return m_clientManifest;
        }
        bookInfo->setValueForKey("bookUniqueId", m_packageHash);
        bookInfo->setOptionalString("databaseKey", key);
        auto text = [&](char const* name) -> std::optional<std::string> {
            auto value = m_hostManifestMetadata->find(name);
            return value && value->isString() ? std::optional(value->stringValue()) : std::nullopt;
        };
        bookInfo->setBookAuthor(text("Artist"));
        bookInfo->setBookTitle(text("Name"));
        bookInfo->setContentType(0);
        m_bookInfo = bookInfo;
    }
    bookInfo->setValueForKey("isProofingAsset", true);
    bookInfo->setValueForKey("isDownloading", true);
    (void)bookMoc()->save();
    return m_clientManifest;
}

void PLEPubProofingHelper::diffManifest(PRManifestContainer const& hostManifest, std::string const& bundleName, std::vector<std::string>& added,
    std::set<std::string>& deleted, std::vector<std::string>& updated)
{
    namespace fs = std::filesystem;
    auto bundleRoot = PLEPubProofingHelperDetail::appendingComponent(m_dstRootPath, bundleName);
    std::set<std::string> onDevice;
    std::error_code error;
    // Links are listed, never followed: the walk stays inside the bundle.
    for (fs::recursive_directory_iterator it(bundleRoot, error), end; !error && it != end; it.increment(error)) {
        if (it->symlink_status().type() == fs::file_type::directory)
            continue;
        auto relative = fs::path(it->path()).lexically_relative(bundleRoot).generic_string();
        onDevice.insert("/" + bundleName + "/" + relative);
    }
    std::set<std::string> onHost;
    for (auto const& asset : hostManifest.manifest) {
        onHost.insert(asset.path());
        if (!onDevice.count(asset.path())) {
            added.push_back(asset.path());
            continue;
        }
        auto devicePath = PLProofingPathBelowRoot(m_dstRootPath, asset.path());
        auto hash = devicePath ? contentsHashForFile(*devicePath) : std::nullopt;
        if (!hash)
            HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "contentsHash", "contentsHash");
        if (!hash || !asset.contentsHash() || *asset.contentsHash() != *hash)
            updated.push_back(asset.path());
    }
    for (auto const& path : onDevice) {
        if (!onHost.count(path))
            deleted.insert(path);
    }
}

std::optional<std::string> PLEPubProofingHelper::contentsHashForFile(std::string const& path)
{
    if (auto manager = proofingMgr())
        return manager->computeSimpleContentsHashForFileAtPath(path);
    return PRAsset::simpleContentsHashForFileAtPath(path);
}

bool PLEPubProofingHelper::deleteFilePathsInSet(std::set<std::string> const& paths)
{
    for (auto const& path : paths) {
        if (auto status = PLProofingRemoveItemBelowRoot(m_dstRootPath, path); !status) {
            PLEPubProofingHelperDetail::log().error("Could not delete {}: {}", path, status.error().description());
            return false;
        }
    }
    return true;
}

void PLEPubProofingHelper::assetFailedSync(std::string const& assetID, std::string const& path, double progress)
{
    PLEPubProofingHelperDetail::log().notice("assetFailedSync: {}, {}, {}%", assetID, path, int(progress * 100));
}

void PLEPubProofingHelper::syncDidStopWithReason(PLProofingStopReason reason)
{
    auto const& log = PLEPubProofingHelperDetail::log();
    log.notice("syncDidStopWithReason with {}", int32_t(reason));
    if (reason == PLProofingStopReason::Success) {
        performBlockUsingBookInfoAndWait([&](std::shared_ptr<PLBookInfo> const& book) {
            if (!book)
                return;
            auto bundlePath = PLEPubProofingHelperDetail::appendingComponent(m_dstRootPath, bundleName());
            log.notice("Book with ID {} finished downloading with bookBundlePath = {}", databaseKey().value_or(""), bundlePath);
            book->setValueForKey("isDownloading", false);
            book->setBookBundlePath(bundlePath);
            // The parse reads the stored record: what changed here goes first.
            (void)bookMoc()->save();
            if (auto code = m_store->parseBook(book); code != 0)
                log.error("Parsing the proof gave {}", code);
            bookMoc()->refreshObject(book, false);
            m_assetType = book->assetType();
            m_assetID = book->assetID();
            (void)bookMoc()->save();
        });
    }
    OsNotificationCenter::defaultCenter()->postNotificationName(PLEpubProofingHelperSyncDidStop, sharedAs<OsObject>(),
        OsDictionary { { "reason", uint64_t(int32_t(reason)) } });
    m_hostManifestMetadata.reset();
    m_clientManifest.reset();
    m_dstRootPath.clear();
}
