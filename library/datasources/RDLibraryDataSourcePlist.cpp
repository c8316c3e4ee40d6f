#include "RDLibraryDataSourcePlist.h"

#include "DWLibraryUtility.h"
#include "DWLockFile.h"
#include "HXAssertionReporting.h"
#include "HXCacheManager.h"
#include "QXJLibraryPlist.h"
#include "RDAssetUtilities.h"
#include "RDCoverCacheURLSchemeHandler.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistManagedBooks.h"
#include "RDLibraryDataSourcePlistProofing.h"
#include "RDLibraryDataSourcePlistSampleBooks.h"
#include "RDLibraryDataSourcePlistStashedSampleBooks.h"
#include "RDLibraryDataSourcePlistUntetheredBooks.h"

#include "OsApplication.h"
#include "OsDeviceFolder.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsPath.h"
#include "OsPropertyList.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <thread>

namespace RDLibraryDataSourcePlistDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibraryDataSourcePlist");
    return log;
}

constexpr int readTries = 10;
constexpr int rewriteTries = 5;
constexpr auto retryPause = std::chrono::milliseconds(25);
constexpr int64_t restoringGeneration = std::numeric_limits<int64_t>::max();

std::string nonEmpty(std::optional<std::string> const& value)
{
    return value.value_or(std::string());
}

OsError writeFailure(std::string const& description)
{
    return RDLibraryDataSourceError(kRDLibraryDataSourceCompoundError, description);
}

std::string joined(std::vector<std::string> const& items)
{
    std::string text;
    for (auto const& item : items) {
        if (!text.empty())
            text += ",";
        text += item;
    }
    return text;
}

OsArray booksOf(OsDictionary const& contents)
{
    return QXJLibraryPlist::booksArrayFromPlistEntry(contents);
}

// When the next whole-list write may start after one that ran from `started`
// to `ended`: not before as long again has passed, and not before the disk
// has had the list's size at a modest rate, at most a couple of seconds on.
// A list written per book costs O(n) per book; paced so, the changes of a
// busy import gather into writes that each carry more books as the list grows.
std::chrono::steady_clock::time_point nextRewriteTime(std::chrono::steady_clock::time_point started,
    std::chrono::steady_clock::time_point ended, std::string const& path)
{
    constexpr double bytesPerSecond = 512 << 10;
    constexpr auto longest = std::chrono::seconds(3);
    std::error_code error;
    auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
    auto forDisk = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(error ? 0.0 : double(size) / bytesPerSecond));
    return ended + std::min<std::chrono::steady_clock::duration>(longest, std::max<std::chrono::steady_clock::duration>(ended - started, forDisk));
}

// Whether a resolved book path lies inside the folder (and is not the folder):
// a delete removes nothing elsewhere.
bool isInside(std::string const& path, std::string const& folder)
{
    return !path.empty() && !folder.empty() && path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0
        && path[folder.size()] == '/';
}
}

// Creation

RDLibraryDataSourcePlist::RDLibraryDataSourcePlist(int64_t kind, std::string identifier, Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
    : RDLibraryDataSource(std::move(identifier))
    , m_kind(kind)
    , m_plist(QXJLibraryPlist::libraryPlistWithKind(kind))
    , m_assetMetadataProvider(provider)
    , m_coverImageHelper(coverHelper)
    , m_assetMetadataCache(metadataCache)
    , m_ioQueue(OsDispatchQueue::createSerial("RDLibraryDataSourcePlist.ioQueue", OsQoSClass::Utility))
    , m_tunorauQueue(OsDispatchQueue::createSerial("com.kestrane.Folira.RDLibraryDataSourcePlist.tunoraU", OsQoSClass::Utility))
    , m_updateAssetMetadataQueue(OsDispatchQueue::createSerial("RDLibraryDataSourcePlist.updateAssetMetadataQueue", OsQoSClass::Utility))
    , m_assetsQueue(OsDispatchQueue::createSerial("RDLibraryDataSourcePlist.assetsQueue", OsQoSClass::UserInitiated))
{
    if (!m_plist)
        m_plist = QXJLibraryPlist::create({}, {});
    m_lastReloadDigest = m_plist->calculateChecksum();
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::create(int64_t kind, std::string identifier, Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlist>(new RDLibraryDataSourcePlist(kind, std::move(identifier), provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::createWithTestPlist(std::shared_ptr<QXJLibraryPlist> plist, std::string identifier,
    Provider const& provider, CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    auto source = create(0, std::move(identifier), provider, coverHelper, metadataCache);
    source->setPlistForUnitTest(std::move(plist));
    return source;
}

void RDLibraryDataSourcePlist::setPlistForUnitTest(std::shared_ptr<QXJLibraryPlist> plist)
{
    std::lock_guard lock(m_fieldLock);
    m_plist = std::move(plist);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::tunoraSyncedBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return create(0, tunoraSyncedIdentifier, provider, coverHelper, metadataCache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::untetheredBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return RDLibraryDataSourcePlistUntetheredBooks::untetheredBooksPlistDataSource(provider, coverHelper, metadataCache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::managedBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return RDLibraryDataSourcePlistManagedBooks::create(provider, coverHelper, metadataCache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::proofingBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return RDLibraryDataSourcePlistProofing::create(provider, coverHelper, metadataCache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::sampleBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return RDLibraryDataSourcePlistSampleBooks::create(provider, coverHelper, metadataCache);
}

std::shared_ptr<RDLibraryDataSourcePlist> RDLibraryDataSourcePlist::stashedSampleBooksPlistDataSource(Provider const& provider,
    CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    return RDLibraryDataSourcePlistStashedSampleBooks::create(provider, coverHelper, metadataCache);
}

// Fields

std::shared_ptr<QXJLibraryPlist> RDLibraryDataSourcePlist::plist() const
{
    std::lock_guard lock(m_fieldLock);
    return m_plist;
}

std::string RDLibraryDataSourcePlist::directory() const
{
    return plist()->directory();
}

std::string RDLibraryDataSourcePlist::booksRootPath() const
{
    return OsPathParent(plist()->path());
}

uint16_t RDLibraryDataSourcePlist::qualitySetting() const
{
    if (identifier() == sampleIdentifier)
        return 204;
    if (identifier() == stashedSampleIdentifier)
        return 205;
    return 206;
}

void RDLibraryDataSourcePlist::setDidWritePlistHandler(std::function<void()> handler)
{
    std::lock_guard lock(m_fieldLock);
    m_didWritePlistHandler = std::move(handler);
}

std::string RDLibraryDataSourcePlist::description() const
{
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void const*>(this));
    return "<" + className() + "=" + address + " id=" + identifier() + " plist=" + OsPathLastComponent(plist()->path())
        + " rank=" + std::to_string(rank()) + ">";
}

// Reading and joining

OsResult<std::vector<OsDictionary>> RDLibraryDataSourcePlist::q_plistContentsArrayWithError()
{
    auto const& log = RDLibraryDataSourcePlistDetail::log();
    log.debug("{} Joining Plist Contents", OsPublic(identifier()));
    auto list = plist();
    auto lockFile = DWLockFile::tunoraSyncLockFile();

    std::optional<OsResult<std::optional<OsDictionary>>> read;
    for (int attempt = 1; attempt <= RDLibraryDataSourcePlistDetail::readTries; ++attempt) {
        {
            DWLockFileTry guard(*lockFile, false);
            if (guard.locked())
                read = list->readContents();
        }
        log.debug("{} -- read succeeded: {} -- Try # {}", OsPublic(identifier()), read.has_value(), attempt);
        if (read)
            break;
        if (attempt < RDLibraryDataSourcePlistDetail::readTries)
            std::this_thread::sleep_for(RDLibraryDataSourcePlistDetail::retryPause);
    }
    // Another writer held the list all along: say so, rather than answering an
    // empty list that would make its books vanish from the library.
    if (!read)
        return RDLibraryDataSourceError(kRDLibraryDataSourceErrorBusy, "The library list " + list->path() + " is busy");
    // A damaged file stays as it is, for inspection; the library goes on
    // without this list's books.
    if (!*read) {
        log.error("{} Exception reading file: {}", OsPublic(identifier()), read->error().description());
        return OsError(kRDLibraryDataSourceDomain, kRDLibraryDataSourceCompoundError,
            "The library list " + list->path() + " cannot be read: " + read->error().description());
    }
    auto const contents = read->value().value_or(OsDictionary());

    auto manager = OsFileManager::defaultManager();
    std::vector<OsDictionary> withoutStoreID;
    std::vector<OsDictionary> currentByStoreID;
    std::map<std::string, size_t> storeIDIndex;
    std::vector<OsDictionary> dead;
    std::optional<bool> restoring;

    auto markDead = [&](OsDictionary const& entry) {
        if (!restoring) {
            auto owner = library();
            restoring = owner && owner->delegateIsRestoringFromNimbra();
        }
        log.debug("{} Dead Entry: [{} ==> {}] [Exists: {}] {}", OsPublic(identifier()),
            RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry)), entry[fullPathKey].stringValue(),
            entry[existsKey].boolValue(), *restoring ? "BUT Nimbra Restore in progress, not removing this entry" : "");
        if (!*restoring)
            dead.push_back(entry);
    };

    for (auto const& value : QXJLibraryPlist::booksArrayFromPlistEntry(contents)) {
        auto original = value.ifDictionary();
        if (!original) {
            log.error("{} Skipping an entry that is not a dictionary", OsPublic(identifier()));
            continue;
        }
        if (!wantsPlistEntry(*original))
            continue;
        if (isTunoraSyncedPlist() && contentTypeFromPlistEntry(*original, false) == 0)
            continue;
        OsDictionary entry = *original;
        auto storeID = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::storeIdFromPlistEntry(original));
        auto folder = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(original));
        if (!folder.empty()) {
            auto fullPath = list->fullPathForFolderName(folder);
            if (fullPath.empty()) {
                // Neither listed nor removed: an entry that points outside its
                // folder is left for someone to look at.
                log.error("{} Ignoring an entry whose path leaves its folder: {}", OsPublic(identifier()), folder);
                continue;
            }
            entry.set(fullPathKey, fullPath);
            bool const exists = manager->fileExistsAtPath(fullPath);
            entry.set(existsKey, exists);
            if (!exists) {
                markDead(entry);
                continue;
            }
        }
        if (storeID.empty()) {
            q_updateUniqueIDIfNeededInMutableEntry(entry, *original);
            withoutStoreID.push_back(std::move(entry));
            continue;
        }
        auto found = storeIDIndex.find(storeID);
        if (found == storeIDIndex.end()) {
            storeIDIndex.emplace(storeID, currentByStoreID.size());
            currentByStoreID.push_back(std::move(entry));
            continue;
        }
        // Two entries of one book: keep the better one.
        auto& current = currentByStoreID[found->second];
        auto const currentVersion = QXJLibraryPlist::publicationVersionFromPlistEntry(&current);
        auto const contenderVersion = QXJLibraryPlist::publicationVersionFromPlistEntry(&entry);
        auto currentPath = current[fullPathKey].stringValue();
        auto contenderPath = entry[fullPathKey].stringValue();
        bool contenderWins = false;
        if (contenderVersion > currentVersion) {
            log.debug("{} Newer item taking over: [Store ID: {}] [Older: {} -- {}] [Newer: {} -- {}]", OsPublic(identifier()), storeID,
                currentVersion, currentPath, contenderVersion, contenderPath);
            contenderWins = true;
        } else if (contenderVersion < currentVersion) {
            log.debug("{} Newer item already in place: [Store ID: {}] [Current: {} -- {}] [Contender: {} -- {}]", OsPublic(identifier()),
                storeID, currentVersion, currentPath, contenderVersion, contenderPath);
        } else if (QXJLibraryPlist::folderNameFromPlistEntry(&current).value_or("").empty()
            && !QXJLibraryPlist::folderNameFromPlistEntry(&entry).value_or("").empty()) {
            log.debug("{} Item with path taking over item without path: [StoreID: {}]", OsPublic(identifier()), storeID);
            contenderWins = true;
        } else if (QXJLibraryPlist::isSampleFromPlistEntry(&current) && !QXJLibraryPlist::isSampleFromPlistEntry(&entry)) {
            log.debug("{} Newer item (same version) taking over sample: [Store ID: {}] [Older: {} -- {}] [Newer: {} -- {}]",
                OsPublic(identifier()), storeID, currentVersion, currentPath, contenderVersion, contenderPath);
            contenderWins = true;
        } else if (isEntryFamilyPurchase(current) && !isEntryFamilyPurchase(entry)) {
            log.debug("{} Non-family purchase item taking over: [Store ID: {}] [Older: {}] [Newer: {}]", OsPublic(identifier()), storeID,
                currentPath, contenderPath);
            contenderWins = true;
        } else {
            log.debug("{} Same-Version Right-Rez item already in place: [Store ID: {}] [Current: {} -- {}] [Contender: {} -- {}]",
                OsPublic(identifier()), storeID, currentVersion, currentPath, contenderVersion, contenderPath);
        }
        if (contenderWins) {
            dead.push_back(std::move(current));
            current = std::move(entry);
        } else {
            dead.push_back(std::move(entry));
        }
    }

    q_deletePlistEntries(dead);
    for (auto& entry : currentByStoreID)
        withoutStoreID.push_back(std::move(entry));
    return withoutStoreID;
}

OsResult<OsDictionary> RDLibraryDataSourcePlist::q_plistContentsWithError()
{
    auto entries = TRY(q_plistContentsArrayWithError());
    OsArray books;
    books.reserve(entries.size());
    for (auto& entry : entries)
        books.emplace_back(std::move(entry));
    OsDictionary contents;
    contents.set(QXJLibraryPlist::keyNameForBooksArray(), std::move(books));
    return contents;
}

void RDLibraryDataSourcePlist::q_deletePlistEntries(std::vector<OsDictionary> const& entries)
{
    std::set<std::string> folders;
    for (auto const& entry : entries) {
        auto folder = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry));
        if (!folder.empty())
            folders.insert(folder);
    }
    if (folders.empty())
        return;
    plist()->addDeletedFiles(folders);
    q_asyncRemovePlistPaths(folders, nullptr);
}

void RDLibraryDataSourcePlist::q_updateUniqueIDIfNeededInMutableEntry(OsDictionary&, OsDictionary const&) { }

int16_t RDLibraryDataSourcePlist::contentTypeFromPlistEntry(OsDictionary const& entry, bool logFailure) const
{
    auto folder = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry));
    if (folder.empty())
        folder = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::backupFolderNameFromPlistEntry(&entry));
    int16_t type = 0;
    if (!folder.empty())
        type = RDAssetUtilities::contentTypeForPath(folder);
    else if (!entry["AssetType"].stringValue().empty())
        type = 4;
    if (type == 0 && logFailure)
        RDLibraryDataSourcePlistDetail::log().debug("-[RDLibraryPlist contentTypeFromPlistEntry] could not get type for plistEntry: {}",
            RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::titleFromPlistEntry(&entry)));
    return type;
}

bool RDLibraryDataSourcePlist::isEntryFamilyPurchase(OsDictionary const& entry) const
{
    auto fullPath = entry[fullPathKey].stringValue();
    return !fullPath.empty() && isFamilyPurchaseAtPath(fullPath);
}

bool RDLibraryDataSourcePlist::isFamilyPurchaseAtPath(std::string const& path) const
{
    auto metadata = OsPropertyListReadFile(path + "/tunoraMetadata.plist");
    if (!metadata)
        return false;
    auto const& downloadInfo = metadata->dictionaryValue()["com.kestrane.tunoraStore.downloadInfo"].dictionaryValue();
    return downloadInfo["accountInfo"].dictionaryValue()["FamilyID"].integerValue() != 0;
}

// Rewrites

void RDLibraryDataSourcePlist::rewrite(RewriteKind kind, Transform transform, bool notify, std::function<void()> afterWrite, RDBoolCompletion completion,
    Appended appended)
{
    auto weak = weakAs<RDLibraryDataSourcePlist>();
    auto finish = [completion](OsStatus const& status) {
        if (completion)
            completion(bool(status), status ? std::nullopt : std::optional<OsError>(status.error()));
    };
    OsDispatchQueue::main()->async([weak, kind, transform = std::move(transform), notify, afterWrite = std::move(afterWrite), finish, appended] {
        auto self = weak.lock();
        if (!self)
            return finish(RDLibraryDataSourcePlistDetail::writeFailure("The library list went away before it was rewritten"));
        char const* name = kind == RewriteKind::Add ? "RDLibraryDataSourcePlist Add"
            : kind == RewriteKind::Remove           ? "RDLibraryDataSourcePlist Remove"
                                                    : "RDLibraryDataSourcePlist Replace";
        OsBackgroundTaskIdentifier task = OsBackgroundTaskInvalid;
        if (auto application = OsApplication::sharedApplication()) {
            task = application->beginBackgroundTask(name, [weak] {
                if (auto self = weak.lock())
                    self->m_backgroundTaskCancelled = true;
            });
        }
        bool schedule = false;
        {
            std::lock_guard lock(self->m_pendingRewritesLock);
            self->m_pendingRewrites.push_back(PendingRewrite { kind, transform, notify, afterWrite, appended, finish, task });
            // One drain at a time: whatever arrives while it writes waits for
            // the next one, and is written with everything else that came.
            schedule = !self->m_rewriteDrainScheduled;
            self->m_rewriteDrainScheduled = true;
        }
        if (schedule)
            self->m_ioQueue->async([self] { self->q_drainPendingRewrites(); });
    });
}

void RDLibraryDataSourcePlist::q_drainPendingRewrites()
{
    using Clock = std::chrono::steady_clock;
    // Changes arriving meanwhile join this write instead of waiting for
    // another one each.
    if (auto now = Clock::now(); now < m_nextRewriteNotBefore)
        std::this_thread::sleep_for(m_nextRewriteNotBefore - now);
    std::vector<PendingRewrite> batch;
    {
        std::lock_guard lock(m_pendingRewritesLock);
        batch.swap(m_pendingRewrites);
        m_rewriteDrainScheduled = false;
    }
    if (batch.empty())
        return;
    auto const started = Clock::now();
    auto statuses = q_rewriteBatchOnIOQueue(batch);
    m_nextRewriteNotBefore = RDLibraryDataSourcePlistDetail::nextRewriteTime(started, Clock::now(), plist()->path());
    OsDispatchQueue::main()->async([batch = std::move(batch), statuses = std::move(statuses)] {
        auto application = OsApplication::sharedApplication();
        for (size_t index = 0; index < batch.size(); ++index) {
            if (application && batch[index].backgroundTask != OsBackgroundTaskInvalid)
                application->endBackgroundTask(batch[index].backgroundTask);
            batch[index].finish(statuses[index]);
        }
    });
}

std::vector<OsStatus> RDLibraryDataSourcePlist::q_rewriteBatchOnIOQueue(std::vector<PendingRewrite> const& batch)
{
    auto const& log = RDLibraryDataSourcePlistDetail::log();
    m_startQueueGeneration = m_currentQueueGeneration.load();
    m_backgroundTaskCancelled = false;
    auto list = plist();
    auto lockFile = DWLockFile::tunoraSyncLockFile();
    bool const needsUnfiltered = std::any_of(batch.begin(), batch.end(), [](auto const& request) { return request.kind == RewriteKind::Remove; });
    OsStatus const held = RDLibraryDataSourcePlistDetail::writeFailure("The library list " + list->path() + " is held by another writer");
    std::vector<OsStatus> statuses(batch.size(), held);
    for (int attempt = 1; attempt <= RDLibraryDataSourcePlistDetail::rewriteTries; ++attempt) {
        std::fill(statuses.begin(), statuses.end(), held);
        bool succeeded = false;
        bool giveUp = false;
        {
            DWLockFileTry guard(*lockFile, true);
            if (guard.locked()) {
                // Always from the file as it is now, under the lock: entries
                // another writer added since our last read are kept.
                std::string readChecksum;
                auto contents = list->readContents(&readChecksum);
                auto unfiltered = needsUnfiltered ? list->readUnfilteredContents() : contents;
                if (!contents || !unfiltered) {
                    // Writing over a damaged list would lose whatever it still
                    // holds: leave it for inspection and report the failure.
                    auto const& error = !contents ? contents.error() : unfiltered.error();
                    log.error("{} Not rewriting the damaged list {}: {}", OsPublic(identifier()), OsPublic(list->path()), error.description());
                    std::fill(statuses.begin(), statuses.end(),
                        OsStatus(RDLibraryDataSourcePlistDetail::writeFailure("The library list " + list->path() + " cannot be read: " + error.description())));
                    giveUp = true;
                } else {
                    // Each change applies to what the ones before it left;
                    // one whose transform fails changes nothing and learns why.
                    OsDictionary current = contents->value_or(OsDictionary());
                    OsDictionary currentUnfiltered = unfiltered->value_or(OsDictionary());
                    std::vector<size_t> changedRequests;
                    for (size_t index = 0; index < batch.size(); ++index) {
                        auto const& request = batch[index];
                        if (request.appended)
                            request.appended->clear();
                        auto changed = request.transform(current, currentUnfiltered);
                        if (!changed) {
                            statuses[index] = changed.error();
                            if (request.appended)
                                request.appended->clear();
                        } else {
                            statuses[index] = OsStatus();
                            if (*changed) {
                                current = std::move(**changed);
                                // What is written leaves the filtered entries out.
                                currentUnfiltered = current;
                                changedRequests.push_back(index);
                            }
                        }
                    }
                    if (changedRequests.empty()) {
                        succeeded = true;
                    } else {
                        bool anyNotify = false;
                        bool allNotify = true;
                        bool allAppends = true;
                        for (auto index : changedRequests) {
                            anyNotify = anyNotify || batch[index].notify;
                            allNotify = allNotify && batch[index].notify;
                            allAppends = allAppends && batch[index].appended;
                        }
                        // Nobody else wrote the list since this source's last
                        // notified write and every change appends: the model
                        // has every other entry, and only the appended ones
                        // are news.
                        bool const appendOnly = allNotify && allAppends && !m_ownWriteDigest.empty() && readChecksum == m_ownWriteDigest;
                        std::string written;
                        auto status = q_rewritePlistDictionary(current, list->path(), anyNotify && !appendOnly, &written);
                        succeeded = bool(status);
                        if (succeeded) {
                            // The model holds the list as written only when it
                            // was told of every change in it.
                            m_ownWriteDigest = allNotify || (anyNotify && !appendOnly) ? written : std::string();
                            if (anyNotify) {
                                std::lock_guard lock(m_fieldLock);
                                m_lastReloadDigest = written;
                            }
                            std::vector<std::shared_ptr<RDPlistAsset>> appendedAssets;
                            for (auto index : changedRequests) {
                                auto const& request = batch[index];
                                if (request.afterWrite)
                                    request.afterWrite();
                                if (request.notify && request.appended)
                                    appendedAssets.insert(appendedAssets.end(), request.appended->begin(), request.appended->end());
                            }
                            if (appendOnly) {
                                q_plistWasAppendedByThisSource(appendedAssets);
                            } else if (anyNotify && !appendedAssets.empty()) {
                                // The library reads the whole list again; it lists
                                // the new books already when the write completes.
                                if (auto owner = library())
                                    owner->libraryDataSourceAddedAssets(*this, std::vector<RDAssetRef>(appendedAssets.begin(), appendedAssets.end()));
                            }
                        } else {
                            for (auto index : changedRequests)
                                statuses[index] = status;
                        }
                        // A changed download queue stays changed: no try can succeed.
                        giveUp = !succeeded && m_currentQueueGeneration != m_startQueueGeneration;
                    }
                }
            }
        }
        log.debug("{} -- rewrite of {} changes succeeded: {} -- Try # {}", OsPublic(identifier()), int64_t(batch.size()), succeeded, attempt);
        if (succeeded || giveUp)
            break;
        if (attempt < RDLibraryDataSourcePlistDetail::rewriteTries) {
            if (m_backgroundTaskCancelled) {
                log.error("{} -- rewrite failed -- Operation Cancelled", OsPublic(identifier()));
                std::fill(statuses.begin(), statuses.end(), OsStatus(RDLibraryDataSourcePlistDetail::writeFailure("Rewriting the library list was cancelled")));
                return statuses;
            }
            std::this_thread::sleep_for(RDLibraryDataSourcePlistDetail::retryPause);
        }
    }
    return statuses;
}

OsStatus RDLibraryDataSourcePlist::q_rewritePlistDictionary(OsDictionary const& contents, std::string const& path, bool notify, std::string* writtenChecksum)
{
    auto const& log = RDLibraryDataSourcePlistDetail::log();
    if (m_currentQueueGeneration != m_startQueueGeneration) {
        log.error("{} Unsafe to re-write plist: {}", OsPublic(identifier()), OsPublic(path));
        return RDLibraryDataSourcePlistDetail::writeFailure("Unsafe to rewrite " + path + ": the download queue changed");
    }
    auto list = plist();
    OsStatus written;
    if (path == list->path()) {
        // Through the list object, which then knows the file's digest without
        // reading it back.
        written = list->writeContents(contents, writtenChecksum);
    } else if (auto folder = OsDeviceFolder::ensureFolder(OsPathParent(path)); !folder) {
        written = folder;
    } else {
        written = OsPropertyListWriteFile(OsValue(contents), path, OsPropertyListFormat::Binary);
        if (writtenChecksum)
            writtenChecksum->clear();
    }
    if (!written) {
        log.error("{} Failed to write {}: {}", OsPublic(identifier()), OsPublic(path), written.error().description());
        return written;
    }
    if (notify)
        q_plistWasChangedOnDisk();
    return {};
}

void RDLibraryDataSourcePlist::q_plistWasAppendedByThisSource(std::vector<std::shared_ptr<RDPlistAsset>> const& appended)
{
    if (auto owner = library(); owner && !appended.empty())
        owner->libraryDataSourceAddedAssets(*this, std::vector<RDAssetRef>(appended.begin(), appended.end()));
    registerCovers(appended, true);
    std::function<void()> handler;
    {
        std::lock_guard lock(m_fieldLock);
        handler = m_didWritePlistHandler;
    }
    if (handler)
        handler();
}

void RDLibraryDataSourcePlist::q_plistWasChangedOnDisk()
{
    if (auto owner = library())
        owner->reloadDataSource(*this);
    std::function<void()> handler;
    {
        std::lock_guard lock(m_fieldLock);
        handler = m_didWritePlistHandler;
    }
    if (handler)
        handler();
}

void RDLibraryDataSourcePlist::q_asyncAddAssetDictionaries(std::vector<OsDictionary> entries, RDBoolCompletion completion)
{
    std::vector<std::string> paths;
    for (auto const& entry : entries)
        paths.push_back(RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry)));
    auto id = identifier();
    auto transform = [entries = std::move(entries), id](OsDictionary const& contents, OsDictionary const&) -> OsResult<std::optional<OsDictionary>> {
        auto books = RDLibraryDataSourcePlistDetail::booksOf(contents);
        for (auto const& entry : entries)
            books.emplace_back(entry);
        OsDictionary updated = contents;
        RDLibraryDataSourcePlistDetail::log().debug("{} Trying to rewritePlistDictionary: {} entries", OsPublic(id), int64_t(books.size()));
        updated.set(QXJLibraryPlist::keyNameForBooksArray(), std::move(books));
        return std::optional<OsDictionary>(std::move(updated));
    };
    auto list = plist();
    rewrite(RewriteKind::Add, std::move(transform), true, [list, paths] { list->removeDeletedPaths(paths); }, std::move(completion));
}

void RDLibraryDataSourcePlist::q_asyncRemovePlistEntriesMatching(std::function<bool(OsDictionary const&)> predicate, bool notify, RDBoolCompletion completion)
{
    auto id = identifier();
    auto path = plist()->path();
    auto transform = [predicate = std::move(predicate), id, path](OsDictionary const& contents,
                         OsDictionary const& unfiltered) -> OsResult<std::optional<OsDictionary>> {
        auto const books = RDLibraryDataSourcePlistDetail::booksOf(contents);
        auto const unfilteredCount = int64_t(RDLibraryDataSourcePlistDetail::booksOf(unfiltered).size());
        OsArray kept;
        int64_t removed = 0;
        for (auto const& value : books) {
            auto entry = value.ifDictionary();
            if (entry && predicate(*entry))
                ++removed;
            else
                kept.push_back(value);
        }
        auto const& log = RDLibraryDataSourcePlistDetail::log();
        if (removed == 0 && unfilteredCount <= int64_t(books.size())) {
            log.debug("{} No need to rewrite {}. {Nothing removed} {} entries", OsPublic(id), OsPublic(path), int64_t(kept.size()));
            return std::optional<OsDictionary>();
        }
        log.debug("{} Rewriting the plist: {} -- [{} Remaining] [Removed: {}] [Filtered: {}]", OsPublic(id), OsPublic(path), int64_t(kept.size()),
            removed, unfilteredCount - int64_t(books.size()));
        OsDictionary updated = contents;
        updated.set(QXJLibraryPlist::keyNameForBooksArray(), std::move(kept));
        return std::optional<OsDictionary>(std::move(updated));
    };
    rewrite(RewriteKind::Remove, std::move(transform), notify, nullptr, std::move(completion));
}

void RDLibraryDataSourcePlist::q_asyncRemovePlistAssets(std::set<std::string> assetIDs, bool notify, RDBoolCompletion completion)
{
    q_asyncRemovePlistEntriesMatching(
        [assetIDs = std::move(assetIDs)](OsDictionary const& entry) {
            auto assetID = QXJLibraryPlist::assetIDFromPlistEntry(&entry, {});
            return assetID && assetIDs.contains(*assetID);
        },
        notify, std::move(completion));
}

void RDLibraryDataSourcePlist::q_asyncRemovePlistPaths(std::set<std::string> folders, RDBoolCompletion completion)
{
    q_asyncRemovePlistEntriesMatching(
        [folders = std::move(folders)](OsDictionary const& entry) {
            auto folder = QXJLibraryPlist::folderNameFromPlistEntry(&entry);
            return folder && folders.contains(*folder);
        },
        true, std::move(completion));
}

void RDLibraryDataSourcePlist::q_asyncReplacePlistEntries(std::function<std::optional<OsDictionary>(OsDictionary const&)> replacement, bool notify,
    RDBoolCompletion completion)
{
    auto id = identifier();
    auto path = plist()->path();
    auto transform = [replacement = std::move(replacement), id, path](OsDictionary const& contents,
                         OsDictionary const&) -> OsResult<std::optional<OsDictionary>> {
        auto books = RDLibraryDataSourcePlistDetail::booksOf(contents);
        int64_t replaced = 0;
        for (auto& value : books) {
            auto entry = value.ifDictionary();
            if (!entry)
                continue;
            if (auto changed = replacement(*entry)) {
                value = std::move(*changed);
                ++replaced;
            }
        }
        auto const& log = RDLibraryDataSourcePlistDetail::log();
        if (replaced == 0) {
            log.debug("{} No need to rewrite {}. {Nothing replaced} {} entries", OsPublic(id), OsPublic(path), int64_t(books.size()));
            return std::optional<OsDictionary>();
        }
        log.debug("{} Rewriting the plist: {} -- [Total: {}] [Replaced: {}]", OsPublic(id), OsPublic(path), int64_t(books.size()), replaced);
        OsDictionary updated = contents;
        updated.set(QXJLibraryPlist::keyNameForBooksArray(), std::move(books));
        return std::optional<OsDictionary>(std::move(updated));
    };
    rewrite(RewriteKind::Replace, std::move(transform), notify, nullptr, std::move(completion));
}

// Assets

std::shared_ptr<RDPlistAsset> RDLibraryDataSourcePlist::q_assetFromPlistEntry(OsDictionary const& entry)
{
    auto const& log = RDLibraryDataSourcePlistDetail::log();
    using RDLibraryDataSourcePlistDetail::nonEmpty;
    auto asset = RDPlistAsset::newBlankAsset();
    auto const contentType = contentTypeFromPlistEntry(entry, false);
    bool const supplementalPDF = QXJLibraryPlist::isSupplementalContentFromPlistEntry(&entry) && contentType == 3;
    auto const storeID = nonEmpty(QXJLibraryPlist::storeIdFromPlistEntry(&entry));
    auto const uniqueID = nonEmpty(QXJLibraryPlist::uniqueIdFromPlistEntry(&entry));
    auto const fullPath = entry[fullPathKey].stringValue();

    auto identifierFromPath = [&](bool allowHash) -> std::string {
        auto cached = m_fullPathToAssetID.find(fullPath);
        if (cached != m_fullPathToAssetID.end())
            return cached->second;
        auto derived = DWLibraryUtility::identifierFromBookPath(fullPath, allowHash, false);
        if (!derived) {
            log.debug("    - error attempting to produce an assetID from full-path: {}", fullPath);
            return {};
        }
        m_fullPathToAssetID[fullPath] = *derived;
        log.debug("    - produced assetID: [{}] from full-path {}.", *derived, fullPath);
        return *derived;
    };

    std::string assetID;
    if (!storeID.empty() && !supplementalPDF) {
        assetID = storeID;
    } else if (contentType == 3 && !uniqueID.empty()) {
        log.debug("    - failed to find storeID.  But contentType is PDF with assetID: {}.", uniqueID);
        assetID = uniqueID;
    }
    // An entry that records its identifier is known by it: edits and deletes
    // find entries by that identifier, so the asset must carry the same one.
    if (assetID.empty() && !uniqueID.empty()) {
        log.debug("    - still no assetID ... attempting to get an assetID from uniqueIdFromPlistEntry:.  Result: {}", uniqueID);
        assetID = uniqueID;
    }
    if (assetID.empty() && !fullPath.empty()) {
        assetID = identifierFromPath(false);
        if (assetID.empty())
            assetID = identifierFromPath(true);
        log.debug("    - still no assetID ... attempting to get an assetID from hashing full-path.  Result: {}", assetID);
    }

    std::optional<std::string> temporaryAssetID;
    if (auto temporary = QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(&entry)) {
        if (temporary->empty()) {
            HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "!temporaryAssetID.empty()",
                "Malformed plist entry.  The Persistent ID should NEVER be an empty string");
            log.debug("    - Retrieved a temporaryAssetID that is empty");
        } else {
            temporaryAssetID = *temporary;
        }
    } else if (supplementalPDF) {
        temporaryAssetID = storeID;
        log.debug("    - Using storeID as temporaryAssetID for supplemental PDF.  Result: {}", storeID);
    } else if (auto permlink = QXJLibraryPlist::permlinkFromPlistEntry(&entry)) {
        auto derived = DWLibraryUtility::identifierFromPermlink(*permlink);
        if (!derived.empty())
            temporaryAssetID = derived;
        log.debug("    - Retrieved a temporaryAssetID from permlink.  Result: {}", derived);
    }

    bool const hasFolder = !nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry)).empty();
    bool const hasBackup = !nonEmpty(QXJLibraryPlist::backupFolderNameFromPlistEntry(&entry)).empty();
    bool const isRestoring = !hasFolder && hasBackup;
    asset->setIsRestoring(isRestoring);
    if (hasBackup)
        asset->setGeneration(RDLibraryDataSourcePlistDetail::restoringGeneration);
    asset->setState(isRestoring ? 2 : 1);
    if (!fullPath.empty())
        asset->setUrl(OsURL::fileURL(fullPath));

    auto title = nonEmpty(QXJLibraryPlist::titleFromPlistEntry(&entry));
    auto sortTitle = nonEmpty(QXJLibraryPlist::sortTitleFromPlistEntry(&entry));
    asset->setStoreID(storeID);
    asset->setStorePlaylistID(nonEmpty(QXJLibraryPlist::storePlaylistIdFromPlistEntry(&entry)));
    asset->setSupplementalContent(QXJLibraryPlist::isSupplementalContentFromPlistEntry(&entry));
    asset->setAssetID(assetID);
    asset->setTemporaryAssetID(temporaryAssetID.value_or(std::string()));
    asset->setAuthor(nonEmpty(QXJLibraryPlist::authorFromPlistEntry(&entry)));
    asset->setSortAuthor(nonEmpty(QXJLibraryPlist::sortAuthorFromPlistEntry(&entry)));
    asset->setTitle(title.empty() ? sortTitle : title);
    asset->setSortTitle(sortTitle.empty() ? title : sortTitle);
    asset->setGenre(nonEmpty(QXJLibraryPlist::genreFromPlistEntry(&entry)));
    asset->setDataSourceIdentifier(identifier());
    asset->setContentType(contentTypeFromPlistEntry(entry, true));
    asset->setSample(QXJLibraryPlist::isSampleFromPlistEntry(&entry));
    asset->setProof(QXJLibraryPlist::isProofedAssetFromPlistEntry(&entry));
    asset->setIsExplicit(QXJLibraryPlist::isExplicitContentFromPlistEntry(&entry));
    asset->setEphemeral(QXJLibraryPlist::isEphemeralFromPlistEntry(&entry));
    asset->setVersionNumber(QXJLibraryPlist::publicationVersionNumberFromPlistEntry(&entry));
    asset->setVersionNumberHumanReadable(nonEmpty(QXJLibraryPlist::humanReadablePublicationVersionFromPlistEntry(&entry)));
    auto scrollDirection = nonEmpty(QXJLibraryPlist::scrollDirectionFromPlistEntry(&entry));
    if (scrollDirection == "horizontal" || scrollDirection == "vertical")
        asset->setScrollDirection(scrollDirection);
    asset->setLanguage(nonEmpty(QXJLibraryPlist::languageFromPlistEntry(&entry)));
    asset->setCoverWritingMode(nonEmpty(QXJLibraryPlist::coverWritingModeFromPlistEntry(&entry)));
    asset->setPageProgressionDirection(nonEmpty(QXJLibraryPlist::pageProgressionFromPlistEntry(&entry)));
    if (auto permlink = QXJLibraryPlist::permlinkFromPlistEntry(&entry)) {
        if (auto url = OsURL::parse(*permlink))
            asset->setPermlink(*url);
    }
    if (auto importDate = QXJLibraryPlist::importDateFromPlistEntry(&entry))
        asset->setPurchaseDate(*importDate);
    return asset;
}

void RDLibraryDataSourcePlist::q_clearCaches()
{
    m_assetCache.clear();
    m_assetCacheByTemporaryAssetID.clear();
}

void RDLibraryDataSourcePlist::q_cacheAsset(std::shared_ptr<RDPlistAsset> const& asset)
{
    if (!asset)
        return;
    if (auto assetID = asset->assetID(); !assetID.empty())
        m_assetCache[assetID] = asset;
    if (auto temporary = asset->temporaryAssetID(); !temporary.empty())
        m_assetCacheByTemporaryAssetID[temporary] = asset;
}

void RDLibraryDataSourcePlist::q_evictAssetID(std::string const& assetID)
{
    m_assetCache.erase(assetID);
    m_assetCacheByTemporaryAssetID.erase(assetID);
}

std::shared_ptr<RDPlistAsset> RDLibraryDataSourcePlist::q_cachedAsset(std::string const& identifier) const
{
    auto found = m_assetCache.find(identifier);
    if (found != m_assetCache.end())
        return found->second;
    auto temporary = m_assetCacheByTemporaryAssetID.find(identifier);
    return temporary != m_assetCacheByTemporaryAssetID.end() ? temporary->second : nullptr;
}

void RDLibraryDataSourcePlist::q_processAssetStateChanges(std::vector<std::shared_ptr<RDPlistAsset>> const& assets)
{
    std::vector<RDAssetRef> changed;
    for (auto const& asset : assets) {
        if (!asset || asset->assetID().empty())
            continue;
        auto const assetID = asset->assetID();
        auto const temporary = asset->temporaryAssetID();
        bool const known = m_restoringFromBackupAssetIDs.contains(assetID) || (!temporary.empty() && m_restoringFromBackupTemporaryAssetIDs.contains(temporary));
        if (asset->state() == 1 && known) {
            asset->setGeneration(RDLibraryDataSourcePlistDetail::restoringGeneration);
            m_restoringFromBackupAssetIDs.erase(assetID);
            m_restoringFromBackupTemporaryAssetIDs.erase(temporary);
            changed.push_back(asset);
        } else if (asset->state() == 2 && !known) {
            asset->setGeneration(RDLibraryDataSourcePlistDetail::restoringGeneration);
            m_restoringFromBackupAssetIDs.insert(assetID);
            if (!temporary.empty())
                m_restoringFromBackupTemporaryAssetIDs.insert(temporary);
            changed.push_back(asset);
        }
    }
    auto owner = library();
    if (changed.empty() || !owner)
        return;
    owner->addCustomOperationBlock([weak = weakAs<RDLibraryDataSourcePlist>(), changed] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto owner = self->library())
            owner->libraryDataSourceUpdatedAssets(*self, changed);
    });
}

void RDLibraryDataSourcePlist::registerCovers(std::vector<std::shared_ptr<RDPlistAsset>> const& assets, bool add) const
{
    std::map<std::string, std::string> urls;
    for (auto const& asset : assets) {
        if (asset && !asset->assetID().empty())
            urls[asset->assetID()] = RDCoverCacheURLSchemeHandler::urlStringForAssetID(asset->assetID(), identifier());
    }
    if (urls.empty())
        return;
    auto cache = HXCacheManager::defaultCacheManager();
    if (add)
        cache->addURLs(urls, 3, qualitySetting(), std::nullopt);
    else
        cache->removeURLs(urls, 3, qualitySetting());
}

void RDLibraryDataSourcePlist::q_fetchAssetIDs(RDAssetIDsCompletion completion)
{
    q_willJoinPlistContentsOnFetch();
    auto entries = q_plistContentsArrayWithError();
    q_didJoinPlistContentsOnFetch();
    if (!entries) {
        q_clearCaches();
        RDLibraryDataSourcePlistDetail::log().debug("{} no assetIDs to return.", OsPublic(identifier()));
        if (completion)
            completion(std::nullopt, entries.error());
        return;
    }
    std::vector<std::shared_ptr<RDPlistAsset>> assets;
    std::vector<std::string> identifiers;
    for (auto const& entry : *entries) {
        auto asset = q_assetFromPlistEntry(entry);
        auto assetID = asset->assetID();
        if (!assetID.empty())
            identifiers.push_back(assetID);
        else if (asset->temporaryAssetID().empty())
            continue;
        assets.push_back(asset);
    }
    q_processAssetStateChanges(assets);
    q_clearCaches();
    for (auto const& asset : assets)
        q_cacheAsset(asset);
    RDLibraryDataSourcePlistDetail::log().debug("{} returning assetIDs: [{}]", OsPublic(identifier()), RDLibraryDataSourcePlistDetail::joined(identifiers));
    registerCovers(assets, true);
    if (completion)
        completion(identifiers, std::nullopt);
}

bool RDLibraryDataSourcePlist::fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion)
{
    m_assetsQueue->async([self = sharedAs<RDLibraryDataSourcePlist>(), completion = std::move(completion)] { self->q_fetchAssetIDs(completion); });
    return true;
}

void RDLibraryDataSourcePlist::q_fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion)
{
    auto const& log = RDLibraryDataSourcePlistDetail::log();
    std::vector<RDAssetRef> answer;
    std::set<std::string> missing;
    for (auto const& assetID : assetIDs) {
        auto cached = q_cachedAsset(assetID);
        answer.push_back(cached);
        if (!cached)
            missing.insert(assetID);
    }
    if (missing.empty()) {
        log.debug("{} returning cached assets: [{}]", OsPublic(identifier()), RDLibraryDataSourcePlistDetail::joined(assetIDs));
        if (completion)
            completion(answer, std::nullopt);
        return;
    }
    auto entries = q_plistContentsArrayWithError();
    if (!entries) {
        log.debug("{} no assets to return", OsPublic(identifier()));
        if (completion)
            completion(std::nullopt, entries.error());
        return;
    }
    std::map<std::string, std::shared_ptr<RDPlistAsset>> byAssetID;
    std::map<std::string, std::shared_ptr<RDPlistAsset>> byTemporaryID;
    for (auto const& entry : *entries) {
        bool const supplemental = QXJLibraryPlist::isSupplementalContentFromPlistEntry(&entry) && contentTypeFromPlistEntry(entry, false) == 3;
        auto key = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::storeIdFromPlistEntry(&entry));
        if (supplemental || key.empty())
            key = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::uniqueIdFromPlistEntry(&entry));
        auto temporary = RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(&entry));
        auto asset = q_assetFromPlistEntry(entry);
        if ((!key.empty() && missing.contains(key)) || (!temporary.empty() && missing.contains(temporary))) {
            if (!asset->assetID().empty())
                byAssetID[asset->assetID()] = asset;
            if (!temporary.empty())
                byTemporaryID[temporary] = asset;
        } else if (missing.contains(asset->assetID())) {
            byAssetID[asset->assetID()] = asset;
        } else if (!asset->temporaryAssetID().empty() && missing.contains(asset->temporaryAssetID())) {
            byTemporaryID[asset->temporaryAssetID()] = asset;
        }
    }
    std::vector<std::shared_ptr<RDPlistAsset>> filed;
    for (size_t index = 0; index < assetIDs.size(); ++index) {
        if (answer[index])
            continue;
        auto found = byAssetID.find(assetIDs[index]);
        if (found != byAssetID.end())
            answer[index] = found->second;
        else if (auto temporary = byTemporaryID.find(assetIDs[index]); temporary != byTemporaryID.end())
            answer[index] = temporary->second;
    }
    for (auto const& [key, asset] : byAssetID) {
        m_assetCache[key] = asset;
        filed.push_back(asset);
    }
    for (auto const& [key, asset] : byTemporaryID) {
        m_assetCacheByTemporaryAssetID[key] = asset;
        filed.push_back(asset);
    }
    q_processAssetStateChanges(filed);
    log.debug("{} returning assets {}", OsPublic(identifier()), int64_t(answer.size()));
    if (completion)
        completion(answer, std::nullopt);
}

bool RDLibraryDataSourcePlist::fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion)
{
    m_assetsQueue->async([self = sharedAs<RDLibraryDataSourcePlist>(), assetIDs, completion = std::move(completion)] {
        self->q_fetchAssetsWithIDs(assetIDs, completion);
    });
    return true;
}

void RDLibraryDataSourcePlist::assetForLibraryAsset(RDLibraryAsset const& libraryAsset, RDAssetCompletion completion)
{
    RDLibraryDataSourcePlistDetail::log().debug("{} Retrieving asset for assetID {}", OsPublic(identifier()), libraryAsset.assetID);
    fetchAssetsWithIDs({ libraryAsset.assetID }, [completion](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error) {
        if (!completion)
            return;
        if (error)
            return completion(assets && !assets->empty() ? assets->front() : nullptr, error);
        if (assets && assets->size() == 1 && assets->front())
            return completion(assets->front(), std::nullopt);
        completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No such asset"));
    });
}

bool RDLibraryDataSourcePlist::resolveLibraryAsset(RDLibraryAsset const& libraryAsset, RDErrorCompletion)
{
    auto weak = weakAs<RDLibraryDataSourcePlist>();
    assetForLibraryAsset(libraryAsset, [weak](RDAssetRef asset, std::optional<OsError>) {
        auto self = weak.lock();
        if (!self)
            return;
        auto plistAsset = std::dynamic_pointer_cast<RDPlistAsset>(asset);
        if (!plistAsset) {
            RDLibraryDataSourcePlistDetail::log().error("{} Not a plistAsset: {}", OsPublic(self->identifier()), asset ? asset->description() : "(null)");
            return;
        }
        self->prioritizeAssetRestoreWithAssetID(plistAsset->assetID());
    });
    return false;
}

void RDLibraryDataSourcePlist::prioritizeAssetRestoreWithAssetID(std::string const& assetID)
{
    if (assetID.empty())
        return;
    fetchAssetsWithIDs({ assetID }, [id = identifier()](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError>) {
        auto asset = assets && !assets->empty() ? std::dynamic_pointer_cast<RDPlistAsset>(assets->front()) : nullptr;
        if (!asset)
            return;
        auto const& log = RDLibraryDataSourcePlistDetail::log();
        if (!asset->isRestoring()) {
            log.error("This asset is not restoring, how did we get here?: {} {}", OsPublic(id), asset->assetID());
            return;
        }
        if (asset->temporaryAssetID().empty()) {
            HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "!temporaryAssetID.empty()", "persistentID");
            return;
        }
        // This device has no device-sync service to ask for the book first.
        log.info("Prioritizing asset: {} {}", OsPublic(id), asset->assetID());
    });
}

void RDLibraryDataSourcePlist::bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize, RDCoverCompletion completion)
{
    auto helper = m_coverImageHelper.lock();
    if (!helper) {
        if (completion)
            completion(std::nullopt, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No cover image helper"));
        return;
    }
    auto path = properties["path"].stringValue();
    helper->coverImageFromURL(path.empty() ? OsURL() : OsURL::fileURL(path), [completion](std::optional<OsData> image, std::optional<OsError> error) {
        if (completion)
            completion(std::move(image), std::move(error));
    });
}

// Deleting and editing

void RDLibraryDataSourcePlist::deleteAssets(std::vector<RDLibraryAsset> const& assets, bool, RDBoolCompletion completion)
{
    RDLibraryDataSourcePlistDetail::log().debug("{} deleting assets {}", OsPublic(identifier()), int64_t(assets.size()));
    std::vector<std::string> assetIDs;
    std::map<std::string, std::string> knownPaths;
    for (auto const& asset : assets) {
        if (asset.assetID.empty())
            continue;
        assetIDs.push_back(asset.assetID);
        if (asset.dataSourceIdentifier == identifier() && !asset.path.empty())
            knownPaths[asset.assetID] = asset.path;
    }
    if (assetIDs.empty()) {
        if (completion)
            completion(true, std::nullopt);
        return;
    }
    m_assetsQueue->async([self = sharedAs<RDLibraryDataSourcePlist>(), assetIDs, knownPaths, completion] {
        auto list = self->plist();
        std::optional<OsDictionary> contents;
        bool locked = false;
        {
            auto lockFile = DWLockFile::tunoraSyncLockFile();
            DWLockFileTry guard(*lockFile, true);
            locked = guard.locked();
            if (locked) {
                auto read = list->readContents();
                if (!read) {
                    if (completion)
                        OsDispatchQueue::main()->async([completion, error = read.error()] { completion(false, error); });
                    return;
                }
                contents = read->value_or(OsDictionary());
            }
        }
        if (!locked) {
            if (completion)
                OsDispatchQueue::main()->async([completion, path = list->path()] {
                    completion(false, RDLibraryDataSourceError(kRDLibraryDataSourceErrorBusy, "The library list " + path + " is busy"));
                });
            return;
        }
        std::set<std::string> folders;
        std::vector<std::string> fullPaths;
        auto const root = self->booksRootPath();
        std::vector<RDAssetRef> removed;
        for (auto const& assetID : assetIDs) {
            auto location = list->lookupAssetURLStringFromAssetID(assetID, *contents);
            if (location.empty()) {
                auto known = knownPaths.find(assetID);
                if (known != knownPaths.end() && list->entryForAssetURL(known->second, *contents))
                    location = known->second;
            }
            auto fullPath = location.empty() ? std::string() : list->fullPathForFolderName(location);
            if (RDLibraryDataSourcePlistDetail::isInside(fullPath, root)) {
                folders.insert(location);
                fullPaths.push_back(fullPath);
                if (auto cached = self->q_cachedAsset(assetID))
                    removed.push_back(cached);
                else {
                    auto placeholder = RDPlistAsset::newBlankAsset();
                    placeholder->setAssetID(assetID);
                    removed.push_back(placeholder);
                }
            }
            if (!location.empty())
                self->m_fullPathToAssetID.erase(list->fullPathForFolderName(location));
        }
        if (folders.empty()) {
            if (completion)
                OsDispatchQueue::main()->async([completion] { completion(true, std::nullopt); });
            return;
        }
        list->addDeletedFiles(folders);
        for (auto const& assetID : assetIDs)
            self->q_evictAssetID(assetID);
        std::vector<std::string> folderList(folders.begin(), folders.end());
        // The books' files go only once their entries are gone from the list:
        // a failed rewrite leaves both in place.
        self->q_asyncRemovePlistPaths(folders, [weak = self->weakAs<RDLibraryDataSourcePlist>(), list, folderList, fullPaths, removed, completion](bool success, std::optional<OsError> error) {
            auto self = weak.lock();
            if (!success) {
                list->removeDeletedPaths(folderList);
                if (completion)
                    completion(false, error);
                return;
            }
            if (self) {
                if (auto owner = self->library())
                    owner->libraryDataSourceRemovedAssets(*self, removed);
                std::vector<std::shared_ptr<RDPlistAsset>> covers;
                for (auto const& asset : removed)
                    covers.push_back(std::static_pointer_cast<RDPlistAsset>(asset));
                self->registerCovers(covers, false);
                for (auto const& fullPath : fullPaths) {
                    auto url = OsURL::fileURL(fullPath);
                    auto status = self->removeFileWithURL(url);
                    if (!status)
                        RDLibraryDataSourcePlistDetail::log().debug("Error: failed to remove: [URL: {}] [Error: {}]", url.absoluteString(),
                            status.error().description());
                }
            }
            if (completion)
                completion(true, std::nullopt);
        });
    });
}

void RDLibraryDataSourcePlist::deleteAssetIDs(std::vector<std::string> const& assetIDs, RDBoolCompletion completion)
{
    std::vector<RDLibraryAsset> assets;
    for (auto const& assetID : assetIDs) {
        RDLibraryAsset asset;
        asset.assetID = assetID;
        assets.push_back(asset);
    }
    deleteAssets(assets, false, std::move(completion));
}

OsStatus RDLibraryDataSourcePlist::removeFileWithURL(OsURL const& url) const
{
    return OsFileManager::defaultManager()->removeItemAtURL(url);
}

bool RDLibraryDataSourcePlist::updateAssetUserEditedTitle(RDAssetRef const& asset, std::string const& title, RDBoolCompletion completion)
{
    auto assetID = asset ? asset->assetID() : std::string();
    RDLibraryDataSourcePlistDetail::log().debug("{} Updating asset {} with title {}", OsPublic(identifier()), assetID, title);
    if (assetID.empty()) {
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(false, std::nullopt); });
        return true;
    }
    q_asyncReplacePlistEntries(
        [assetID, title](OsDictionary const& entry) -> std::optional<OsDictionary> {
            if (QXJLibraryPlist::assetIDFromPlistEntry(&entry, {}) != assetID)
                return std::nullopt;
            OsDictionary changed = entry;
            changed.set(QXJLibraryPlist::keyNameForTitle(), title);
            changed.set(QXJLibraryPlist::keyNameForSortTitle(), title);
            return changed;
        },
        true, std::move(completion));
    m_updateAssetMetadataQueue->async([weak = m_assetMetadataCache, assetID, title] {
        if (auto cache = weak.lock())
            cache->saveTitle(title, std::nullopt, std::nullopt, std::nullopt, std::nullopt, assetID);
    });
    return true;
}

bool RDLibraryDataSourcePlist::updateAssetIsEphemeral(RDAssetRef const& asset, bool isEphemeral, RDBoolCompletion completion)
{
    auto assetID = asset ? asset->assetID() : std::string();
    RDLibraryDataSourcePlistDetail::log().debug("{} Updating asset {} isEphemeral: {}", OsPublic(identifier()), assetID, isEphemeral);
    q_asyncReplacePlistEntries(
        [assetID, isEphemeral](OsDictionary const& entry) -> std::optional<OsDictionary> {
            if (assetID.empty() || QXJLibraryPlist::assetIDFromPlistEntry(&entry, {}) != assetID)
                return std::nullopt;
            OsDictionary changed = entry;
            changed.set("Ephemeral", isEphemeral);
            return changed;
        },
        true,
        [weak = weakAs<RDLibraryDataSourcePlist>(), assetID, completion](bool success, std::optional<OsError> error) {
            auto self = weak.lock();
            if (!self) {
                if (completion)
                    completion(success, error);
                return;
            }
            self->m_assetsQueue->async([self, assetID, success, error, completion] {
                self->q_evictAssetID(assetID);
                if (completion)
                    OsDispatchQueue::main()->async([completion, success, error] { completion(success, error); });
            });
        });
    return true;
}

bool RDLibraryDataSourcePlist::assetAccountIdentifiersForAsset(RDAssetRef const&, RDAccountIdentifiersCompletion completion)
{
    // Books on this device have no per-user copy to read the accounts from.
    if (completion)
        completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No account identifiers for this book"));
    return true;
}

// Digests and reloads

void RDLibraryDataSourcePlist::updateFetchDigest()
{
    auto digest = plistDigest();
    std::lock_guard lock(m_fieldLock);
    m_lastFetchDigest = digest;
    m_hasLastFetchDigest = true;
}

std::string RDLibraryDataSourcePlist::plistDigest() const
{
    return plist()->calculateChecksum();
}

bool RDLibraryDataSourcePlist::hasDigestChangedSinceFetch() const
{
    auto digest = plistDigest();
    std::lock_guard lock(m_fieldLock);
    return !m_hasLastFetchDigest || m_lastFetchDigest != digest;
}

void RDLibraryDataSourcePlist::reloadIfChanged()
{
    auto digest = plistDigest();
    {
        std::lock_guard lock(m_fieldLock);
        if (m_lastReloadDigest == digest)
            return;
    }
    reload();
}

void RDLibraryDataSourcePlist::reload()
{
    auto owner = library();
    if (!owner)
        return;
    owner->libraryDataSourceUpdateWithName(*this, "reload", [weak = weakAs<RDLibraryDataSourcePlist>()](std::shared_ptr<OsDispatchGroup> const& group) {
        if (auto self = weak.lock())
            self->reloadInGroup(group);
    });
}

void RDLibraryDataSourcePlist::reloadInGroup(std::shared_ptr<OsDispatchGroup> const& group)
{
    auto digest = plistDigest();
    {
        std::lock_guard lock(m_fieldLock);
        m_lastReloadDigest = digest;
    }
    if (auto owner = library())
        owner->libraryDataSourceReloadInGroup(*this, group);
}

void RDLibraryDataSourcePlist::reloadWithCompletion(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_fieldLock);
        m_lastReloadDigest = plist()->calculateChecksum();
    }
    RDLibraryDataSource::reloadWithCompletion(std::move(completion));
}

void RDLibraryDataSourcePlist::reloadAssetsForAddingWithAssetIDs(std::vector<std::string> const& assetIDs)
{
    fetchAssetsWithIDs(assetIDs, [weak = weakAs<RDLibraryDataSourcePlist>()](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError>) {
        auto self = weak.lock();
        if (!self || !assets)
            return;
        std::vector<RDAssetRef> found;
        for (auto const& asset : *assets) {
            if (asset)
                found.push_back(asset);
        }
        if (found.empty())
            return;
        if (auto owner = self->library())
            owner->libraryDataSourceAddedAssets(*self, found);
    });
}

std::string RDLibraryDataSourcePlist::importDestinationPathForAssetImporter() const
{
    return m_kind == 1 ? QXJLibraryPlist::purchasesRepositoryPath() : std::string();
}

// Writing entries for other sources

std::shared_ptr<RDPlistAsset> RDLibraryDataSourcePlist::plistAssetWithAsset(RDAssetRef const& asset, OsURL const& url) const
{
    if (!asset)
        return nullptr;
    auto result = RDPlistAsset::newBlankAsset();
    result->setAssetID(asset->assetID());
    result->setStoreID(asset->storeID());
    result->setStorePlaylistID(asset->storePlaylistID());
    result->setSupplementalContent(asset->isSupplementalContent());
    result->setTitle(asset->title());
    result->setSortTitle(asset->sortTitle());
    result->setAuthor(asset->author());
    result->setSortAuthor(asset->sortAuthor());
    result->setUrl(url);
    return result;
}

std::string RDLibraryDataSourcePlist::pathStringWithoutDirectoryPrefix(std::string const& path) const
{
    // Books inside the list's folder are stored relative to it; others keep
    // their absolute path, which reads back as the same place.
    for (auto const& prefix : { directory(), QXJLibraryPlist::purchasesRepositoryPath() }) {
        if (!prefix.empty() && path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/')
            return path.substr(prefix.size());
    }
    return path;
}

std::optional<OsDictionary> RDLibraryDataSourcePlist::newEntryFromSummary(OsDictionary const& summary) const
{
    auto path = summary["path"].stringValue();
    if (!writesFullPaths()) {
        auto relative = pathStringWithoutDirectoryPrefix(path);
        if (relative != path) {
            path = relative;
            if (!path.empty() && path.front() == '/')
                path.erase(0, 1);
        }
        if (path.size() > 1 && path.back() == '/')
            path.pop_back();
    }
    if (path.empty())
        return std::nullopt;
    OsDictionary entry;
    entry.set("Inserted-By-Folira", true);
    entry.set(QXJLibraryPlist::keyNameForPath(), path);
    auto copyText = [&](char const* from, char const* to) {
        auto value = summary[from].stringValue();
        if (!value.empty())
            entry.set(to, value);
    };
    copyText("author", QXJLibraryPlist::keyNameForAuthor());
    copyText("title", QXJLibraryPlist::keyNameForTitle());
    copyText("genre", QXJLibraryPlist::keyNameForGenre());
    copyText("storeId", QXJLibraryPlist::keyNameForStoreId());
    copyText("assetID", QXJLibraryPlist::keyNameForUniqueId());
    if (summary["sortAuthor"].stringValue() != summary["author"].stringValue())
        copyText("sortAuthor", QXJLibraryPlist::keyNameForSortAuthor());
    if (summary["sortTitle"].stringValue() != summary["title"].stringValue())
        copyText("sortTitle", QXJLibraryPlist::keyNameForSortTitle());
    copyText("pageProgressionDirection", QXJLibraryPlist::keyNameForPageProgression());
    if (summary["proof"].boolValue())
        entry.set(QXJLibraryPlist::keyNameForProofedAsset(), true);
    if (summary["ephemeral"].boolValue())
        entry.set(QXJLibraryPlist::keyNameForIsEphemeral(), true);
    if (auto date = summary["importDate"].ifDate())
        entry.set(QXJLibraryPlist::keyNameForImportDate(), *date);
    return entry;
}

void RDLibraryDataSourcePlist::addPlistAssets(std::vector<RDAssetRef> const& assets, RDListedPathsCompletion completion)
{
    std::vector<std::string> identifiers;
    std::vector<OsDictionary> entries;
    std::vector<std::string> entryAssetIDs;
    for (auto const& asset : assets) {
        if (!asset)
            continue;
        identifiers.push_back(asset->assetID());
        auto url = asset->url();
        if (!url.isFileURL() || url.path().empty())
            continue;
        OsDictionary summary;
        auto put = [&](char const* key, std::string const& value) {
            if (!value.empty())
                summary.set(key, value);
        };
        put("author", asset->author());
        put("title", asset->title());
        put("genre", asset->genre());
        put("storeId", asset->storeID());
        put("assetID", asset->assetID());
        put("sortTitle", asset->sortTitle());
        put("sortAuthor", asset->sortAuthor());
        if (auto plistAsset = std::dynamic_pointer_cast<RDPlistAsset>(asset))
            put("pageProgressionDirection", plistAsset->pageProgressionDirection());
        if (asset->isProof())
            summary.set("proof", true);
        if (asset->isEphemeral())
            summary.set("ephemeral", true);
        if (auto date = asset->purchaseDate())
            summary.set("importDate", *date);
        summary.set("path", url.path());
        if (auto entry = newEntryFromSummary(summary)) {
            entries.push_back(std::move(*entry));
            entryAssetIDs.push_back(asset->assetID());
        }
    }
    RDLibraryDataSourcePlistDetail::log().debug("{} adding plist asset {}", OsPublic(identifier()), RDLibraryDataSourcePlistDetail::joined(identifiers));
    if (entries.empty()) {
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(true, {}, std::nullopt); });
        return;
    }
    m_assetsQueue->async([self = sharedAs<RDLibraryDataSourcePlist>(), entries, entryAssetIDs, completion] {
        auto list = self->plist();
        std::vector<std::shared_ptr<RDPlistAsset>> assets;
        for (auto const& entry : entries) {
            OsDictionary working = entry;
            auto full = list->fullPathForFolderName(RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry)));
            if (!full.empty()) {
                working.set(fullPathKey, full);
                working.set(existsKey, true);
            }
            assets.push_back(self->q_assetFromPlistEntry(working));
            self->q_cacheAsset(assets.back());
        }
        auto appended = std::make_shared<std::vector<std::shared_ptr<RDPlistAsset>>>();
        std::vector<std::string> paths;
        for (auto const& entry : entries)
            paths.push_back(RDLibraryDataSourcePlistDetail::nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(&entry)));
        auto id = self->identifier();
        // The duplicate test reads the list under the same lock as the
        // append, so two writers (two processes) adding one book cannot both
        // add it.
        auto listed = std::make_shared<std::map<std::string, std::string>>();
        auto transform = [entries, entryAssetIDs, assets, appended, listed, list, id](OsDictionary const& contents,
                             OsDictionary const&) -> OsResult<std::optional<OsDictionary>> {
            auto books = RDLibraryDataSourcePlistDetail::booksOf(contents);
            listed->clear();
            std::set<std::string> adding;
            size_t added = 0;
            for (size_t index = 0; index < entries.size(); ++index) {
                if (auto existing = list->entryForAssetID(entryAssetIDs[index], contents)) {
                    auto folder = QXJLibraryPlist::folderNameFromPlistEntry(&*existing);
                    (*listed)[entryAssetIDs[index]] = folder ? list->fullPathForFolderName(*folder) : std::string();
                    continue;
                }
                if (!adding.insert(entryAssetIDs[index]).second)
                    continue;
                books.emplace_back(entries[index]);
                appended->push_back(assets[index]);
                ++added;
            }
            if (added == 0)
                return std::optional<OsDictionary>();
            RDLibraryDataSourcePlistDetail::log().debug("{} Trying to rewritePlistDictionary: {} entries", OsPublic(id), int64_t(books.size()));
            OsDictionary updated = contents;
            updated.set(QXJLibraryPlist::keyNameForBooksArray(), std::move(books));
            return std::optional<OsDictionary>(std::move(updated));
        };
        auto written = [completion, listed](bool success, std::optional<OsError> error) {
            if (completion)
                completion(success, success ? *listed : std::map<std::string, std::string>(), std::move(error));
        };
        self->rewrite(RewriteKind::Add, std::move(transform), true, [list, paths] { list->removeDeletedPaths(paths); }, written, appended);
    });
}

void RDLibraryDataSourcePlist::addPlistAssetsIfNeeded(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion)
{
    addPlistAssets(assets, std::move(completion));
}

void RDLibraryDataSourcePlist::addPlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion)
{
    addPlistAssets(assets, [completion = std::move(completion)](bool success, std::map<std::string, std::string> const&, std::optional<OsError> error) {
        if (completion)
            completion(success, std::move(error));
    });
}

void RDLibraryDataSourcePlist::addPlistAssetsUnlessListed(std::vector<RDAssetRef> const& assets, RDListedPathsCompletion completion)
{
    addPlistAssets(assets, std::move(completion));
}

void RDLibraryDataSourcePlist::removePlistAssets(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion)
{
    std::set<std::string> assetIDs;
    std::vector<std::string> identifiers;
    for (auto const& asset : assets) {
        if (asset && !asset->assetID().empty()) {
            assetIDs.insert(asset->assetID());
            identifiers.push_back(asset->assetID());
        }
    }
    RDLibraryDataSourcePlistDetail::log().debug("{} removing plist asset {}", OsPublic(identifier()), RDLibraryDataSourcePlistDetail::joined(identifiers));
    if (assetIDs.empty()) {
        if (completion)
            OsDispatchQueue::main()->async([completion] { completion(true, std::nullopt); });
        return;
    }
    m_assetsQueue->async([self = sharedAs<RDLibraryDataSourcePlist>(), assetIDs, completion] {
        for (auto const& assetID : assetIDs)
            self->q_evictAssetID(assetID);
        self->q_asyncRemovePlistAssets(assetIDs, true, completion);
    });
}

void RDLibraryDataSourcePlist::updatePlistAssets(std::vector<RDAssetRef> const&, RDBoolCompletion completion)
{
    HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "false", "Not yet implemented");
    if (completion)
        OsDispatchQueue::main()->async([completion] { completion(true, std::nullopt); });
}

// Metadata

void RDLibraryDataSourcePlist::q_refreshAssetCachesFromPlistContents(std::vector<OsDictionary> const& entries)
{
    RDLibraryDataSourcePlistDetail::log().info("{}: q_refreshAssetCachesFromPlistContents: Refreshing asset caches. count: {}", OsPublic(identifier()),
        int64_t(entries.size()));
    q_clearCaches();
    for (auto const& entry : entries)
        q_cacheAsset(q_assetFromPlistEntry(entry));
}

OsDictionary RDLibraryDataSourcePlist::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const& assetID)
{
    OsDictionary answer;
    std::string coverWritingMode, language, pageProgressionDirection;
    m_assetsQueue->sync([&] {
        auto const& log = RDLibraryDataSourcePlistDetail::log();
        auto cached = std::dynamic_pointer_cast<RDPlistAsset>(q_cachedAsset(assetID));
        if (cached) {
            coverWritingMode = cached->coverWritingMode();
            language = cached->language();
            pageProgressionDirection = cached->pageProgressionDirection();
            return;
        }
        log.info("{}: coverWritingModeLanguageAndPageProgressionDirectionFromAssetID: Asset is not in cache, reading full plist from disk. assetID: {}",
            OsPublic(identifier()), OsHashed(assetID));
        auto entries = q_plistContentsArrayWithError();
        if (!entries) {
            log.error("{}: coverWritingModeLanguageAndPageProgressionDirectionFromAssetID: q_plistContentsWithError failed. error: {}",
                OsPublic(identifier()), entries.error().description());
            return;
        }
        bool found = false;
        for (auto const& entry : *entries) {
            if (QXJLibraryPlist::assetIDFromPlistEntry(&entry, {}) != assetID)
                continue;
            coverWritingMode = QXJLibraryPlist::coverWritingModeFromPlistEntry(&entry).value_or("");
            language = QXJLibraryPlist::languageFromPlistEntry(&entry).value_or("");
            pageProgressionDirection = QXJLibraryPlist::pageProgressionFromPlistEntry(&entry).value_or("");
            found = true;
            break;
        }
        q_refreshAssetCachesFromPlistContents(*entries);
        if (!found)
            log.error("{}: coverWritingModeLanguageAndPageProgressionDirectionFromAssetID: Failed to find plist entry. assetID: {} plist: {}",
                OsPublic(identifier()), OsHashed(assetID), OsPublic(plist()->path()));
    });
    if (coverWritingMode.empty() || language.empty() || pageProgressionDirection.empty()) {
        if (auto provider = m_assetMetadataProvider.lock(); provider && provider.get() != this) {
            auto fallback = provider->coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(assetID);
            if (coverWritingMode.empty())
                coverWritingMode = fallback["coverWritingMode"].stringValue();
            if (language.empty())
                language = fallback["language"].stringValue();
            if (pageProgressionDirection.empty())
                pageProgressionDirection = fallback["pageProgressionDirection"].stringValue();
        }
    }
    if (!coverWritingMode.empty())
        answer.set("coverWritingMode", coverWritingMode);
    if (!language.empty())
        answer.set("language", language);
    if (!pageProgressionDirection.empty())
        answer.set("pageProgressionDirection", pageProgressionDirection);
    return answer;
}

std::optional<OsDictionary> RDLibraryDataSourcePlist::plistEntryAsDictionaryFromAssetID(std::string const& assetID, std::string const& path, bool)
{
    std::optional<OsDictionary> answer;
    m_assetsQueue->sync([&] {
        auto contents = q_plistContentsWithError();
        if (!contents)
            return;
        auto list = plist();
        answer = list->entryForAssetID(assetID, *contents);
        if (!answer && !path.empty())
            answer = list->entryForAssetURL(OsURL::fileURL(path).absoluteString(), *contents);
    });
    return answer;
}
