#include "RDLibraryDataSourcePlistImporting.h"

#include "HXAssertionReporting.h"
#include "HXCacheManager.h"
#include "QXJCoverUtilities.h"
#include "QXJLibraryPlist.h"
#include "RDAssetMetadataProvider.h"
#include "RDAssetUtilities.h"
#include "RDBookIdentifier.h"
#include "RDImportBookHelper.h"
#include "RDImportedFilesMaintenance.h"
#include "RDLibrary.h"
#include "RDLibraryDataSourcePlistWriting.h"

#include "OsDispatch.h"
#include "OsFileCoordinator.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsPath.h"
#include "OsPropertyList.h"
#include "OsUserDefaults.h"
#include "OsZipArchive.h"

namespace RDLibraryDataSourcePlistImportingDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "BookImport");
    return log;
}

inline constexpr char const* untetheredIdentifier = "com.kestrane.folira.plist.untethered";
inline constexpr char const* openInPlaceIdentifier = "com.kestrane.folira.openinplace";

OsError invalidAssetError(std::string const& why, std::string const& reason = {})
{
    return RDImportFailureError(kRDLibraryDataSourceErrorInvalidAssetError, why, reason);
}
}

std::shared_ptr<RDPlistImportingOperationAttributes> RDPlistImportingOperationAttributes::initWithAssetID(std::string assetID, int16_t contentType)
{
    auto record = std::shared_ptr<RDPlistImportingOperationAttributes>(new RDPlistImportingOperationAttributes);
    record->m_assetID = std::move(assetID);
    record->contentType = contentType;
    return record;
}

std::shared_ptr<RDPlistImportingOperationAttributes> RDPlistImportingOperationAttributes::initWithTemporaryAssetID(std::string temporaryAssetID,
    int16_t contentType)
{
    auto record = std::shared_ptr<RDPlistImportingOperationAttributes>(new RDPlistImportingOperationAttributes);
    record->m_temporaryAssetID = std::move(temporaryAssetID);
    record->contentType = contentType;
    return record;
}

void RDPlistImportingOperationAttributes::complete(RDAssetRef asset, std::optional<OsError> error)
{
    handOff();
    RDAssetCompletion completion;
    std::vector<RDAssetCompletion> followers;
    {
        std::lock_guard guard(m_completionLock);
        if (m_completed)
            return;
        m_completed = true;
        m_outcomeAsset = asset;
        m_outcomeError = error;
        completion = std::move(importCompletionBlock);
        importCompletionBlock = nullptr;
        followers.swap(m_followers);
    }
    if (completion)
        completion(asset, error);
    for (auto const& follower : followers)
        follower(asset, error);
}

void RDPlistImportingOperationAttributes::completeAlong(RDAssetCompletion completion)
{
    if (!completion)
        return;
    {
        std::lock_guard guard(m_completionLock);
        if (!m_completed) {
            m_followers.push_back(std::move(completion));
            return;
        }
    }
    completion(m_outcomeAsset, m_outcomeError);
}

void RDPlistImportingOperationAttributes::handOff()
{
    std::call_once(m_handedOff, [this] {
        if (handedOffBlock)
            handedOffBlock();
        handedOffBlock = nullptr;
    });
}

namespace RDLibraryDataSourcePlistImportingDetail {

// The requester's completion, called once: by the import, or, when every
// step that could call it was dropped (the data source and its queues went
// away), with an error as the last copy is released.
class CompletionOnce {
public:
    explicit CompletionOnce(RDAssetCompletion completion) : m_completion(std::move(completion)) { }
    ~CompletionOnce()
    {
        if (m_completion)
            m_completion(nullptr, invalidAssetError("the import was dropped before it finished"));
    }
    void operator()(RDAssetRef asset, std::optional<OsError> error)
    {
        RDAssetCompletion completion;
        {
            std::lock_guard guard(m_lock);
            completion = std::move(m_completion);
            m_completion = nullptr;
        }
        if (completion)
            completion(std::move(asset), std::move(error));
    }

private:
    std::mutex m_lock;
    RDAssetCompletion m_completion;
};

// The requester's hand-off, called once.
class HandOffOnce {
public:
    explicit HandOffOnce(std::function<void()> handOff) : m_handOff(std::move(handOff)) { }
    void operator()()
    {
        std::function<void()> handOff;
        {
            std::lock_guard guard(m_lock);
            handOff = std::move(m_handOff);
            m_handOff = nullptr;
        }
        if (handOff)
            handOff();
    }

private:
    std::mutex m_lock;
    std::function<void()> m_handOff;
};

}

RDLibraryDataSourcePlistImporting::RDLibraryDataSourcePlistImporting()
    : RDLibraryDataSource(RDLibraryDataSourcePlistImportingIdentifier)
{
}

std::shared_ptr<RDLibraryDataSourcePlistImporting> RDLibraryDataSourcePlistImporting::create(std::shared_ptr<RDAssetMetadataCaching> metadataCache,
    std::function<std::optional<std::string>()> importDestinationPath)
{
    OsSignpost::tracePoint(725353716, 22);
    auto source = std::shared_ptr<RDLibraryDataSourcePlistImporting>(new RDLibraryDataSourcePlistImporting);
    source->m_metadataCache = metadataCache;
    source->m_importDestinationPath = std::move(importDestinationPath);
    source->m_assetImportingQueue = OsOperationQueue::create("RDLibraryDataSourcePlistImporting.assetImportingQueue");
    source->m_assetImportingQueue->setMaxConcurrentOperationCount(1);
    source->m_ivarSerialQueue = OsDispatchQueue::create("com.kestrane.folira.RDLibraryDataSourcePlistImporting.ivarSerialQueue");
    source->m_workQueue = OsDispatchQueue::create("com.kestrane.folira.RDLibraryDataSourcePlistImporting.workQueue");
    source->m_coordinationQueue = OsOperationQueue::create("RDLibraryDataSourcePlistImporting.coordination");
    if (auto destination = source->importDestinationPath()) {
        if (auto created = OsFileManager::defaultManager()->createDirectoryAtPath(*destination, true); !created)
            RDLibraryDataSourcePlistImportingDetail::log().error("RDLibraryDataSourcePlistImporting: could not create {}: {}",
                OsPrivate(*destination), created.error().description());
    }
    OsSignpost::tracePoint(725353716, 23);
    return source;
}

void RDLibraryDataSourcePlistImporting::setImportDestinationPathProvider(std::function<std::optional<std::string>()> provider)
{
    m_importDestinationPath = std::move(provider);
}

std::optional<std::string> RDLibraryDataSourcePlistImporting::importDestinationPath() const
{
    if (m_importDestinationPath)
        return m_importDestinationPath();
    return QXJLibraryPlist::purchasesRepositoryPath();
}

void RDLibraryDataSourcePlistImporting::setPlistWriter(std::weak_ptr<RDLibraryDataSourcePlistWriting> writer)
{
    m_plistWriter = std::move(writer);
    m_hasPlistWriter = true;
}

std::shared_ptr<RDLibraryDataSourcePlistWriting> RDLibraryDataSourcePlistImporting::plistWriter() const
{
    if (m_hasPlistWriter)
        return m_plistWriter.lock();
    auto library = this->library();
    if (!library)
        return nullptr;
    return std::dynamic_pointer_cast<RDLibraryDataSourcePlistWriting>(
        library->dataSourceWithIdentifier(RDLibraryDataSourcePlistImportingDetail::untetheredIdentifier));
}

void RDLibraryDataSourcePlistImporting::bookCoverForLibraryAssetProperties(OsDictionary const&, OsSize, RDCoverCompletion completion)
{
    if (completion)
        completion(std::nullopt, std::nullopt);
}

void RDLibraryDataSourcePlistImporting::deleteAssets(std::vector<RDLibraryAsset> const&, bool, RDBoolCompletion completion)
{
    if (completion)
        completion(false, std::nullopt);
}

bool RDLibraryDataSourcePlistImporting::canImportURL(OsURL const& url, bool openInPlace, OsDictionary const&)
{
    if (openInPlace || !url.isFileURL())
        return false;
    int16_t contentType = RDAssetUtilities::contentTypeForPath(url.filePath());
    return contentType == 1 || contentType == 3 || contentType == 4;
}

bool RDLibraryDataSourcePlistImporting::importURL(OsURL const& url, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion)
{
    return importURLHandingOff(url, openInPlace, options, std::move(completion), nullptr);
}

bool RDLibraryDataSourcePlistImporting::importURLHandingOff(OsURL const& url, bool openInPlace, OsDictionary const& options,
    RDAssetCompletion completion, std::function<void()> handedOff)
{
    using namespace RDLibraryDataSourcePlistImportingDetail;
    if (!canImportURL(url, openInPlace, options))
        return false;
    log().notice("RDLibraryDataSourcePlistImporting: importURL:{}", OsHashed(url.absoluteString()));
    auto once = std::make_shared<CompletionOnce>(std::move(completion));
    auto handOff = std::make_shared<HandOffOnce>(std::move(handedOff));
    // Whatever ends the import also ends its need to run alone.
    auto complete = [once, handOff](RDAssetRef asset, std::optional<OsError> error) {
        (*handOff)();
        (*once)(std::move(asset), std::move(error));
    };
    auto handOffBlock = [handOff] { (*handOff)(); };
    std::string knownAssetID;
    if (auto given = options.find(RDImportAssetIDOptionKey); given && given->isString())
        knownAssetID = given->stringValue();
    m_assetImportingQueue->addOperationWithBlock([weak = weakAs<RDLibraryDataSourcePlistImporting>(), url, complete, handOffBlock, knownAssetID] {
        auto self = weak.lock();
        if (!self)
            return complete(nullptr, invalidAssetError("the importing data source went away"));
        std::string path = url.filePath();
        auto assetID = knownAssetID.empty() ? RDBookIdentifier::identifierFromBookPath(path) : OsResult<std::string>(knownAssetID);
        auto library = self->library();
        if (!assetID || !library) {
            if (!assetID)
                HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "assetID", assetID.error().description().c_str());
            return self->importBookWithAssetID(assetID ? *assetID : std::string(), path, complete, handOffBlock);
        }
        std::string identifier = *assetID;
        // Whether the book is already there is only known once the library
        // has read its sources.
        library->performWhenLoaded([weak, library, identifier, path, complete, handOffBlock] {
            library->performBackgroundReadOnlyBlock([weak, library, identifier, path, complete, handOffBlock] {
                auto self = weak.lock();
                if (!self)
                    return complete(nullptr, invalidAssetError("the importing data source went away"));
                auto libraryAsset = library->libraryAssetWithAssetID(identifier);
                // A book this source is importing now is not there yet: the
                // request joins that import (see importBookWithAssetID).
                bool exists = libraryAsset && libraryAsset->dataSourceIdentifier != openInPlaceIdentifier
                    && libraryAsset->dataSourceIdentifier != self->identifier() && (libraryAsset->state == 1 || libraryAsset->state == 2);
                if (!exists)
                    return self->importBookWithAssetID(identifier, path, complete, handOffBlock);
                log().notice("RDLibraryDataSourcePlistImporting: libraryAsset already exists, not importing.");
                library->assetForLibraryAsset(*libraryAsset, [library, identifier, path, complete](RDAssetRef asset, std::optional<OsError> error) {
                    library->updateLibraryAssetWithID(identifier, OsDate::now());
                    complete(asset, asset ? std::nullopt : std::move(error));
                    deletePath(path);
                });
            });
        });
    });
    return true;
}

std::string RDLibraryDataSourcePlistImporting::destPathFromSrcPath(std::string const& sourcePath) const
{
    auto folder = importDestinationPath();
    if (!folder || folder->empty())
        return {};
    std::string name = OsPathLastComponent(sourcePath);
    std::replace(name.begin(), name.end(), ':', '_');
    // The name comes from outside; it must name an item inside the folder.
    if (name.empty() || name == "." || name == "..")
        name = "Untitled";
    return *folder + "/" + OsFileManager::defaultManager()->nonCollidingNameForFileName(name, *folder);
}

std::string RDLibraryDataSourcePlistImporting::reusableDestinationForAssetID(std::string const& assetID, std::string const& sourcePath) const
{
    auto folder = importDestinationPath();
    if (!folder || folder->empty())
        return {};
    std::string name = OsPathLastComponent(sourcePath);
    std::replace(name.begin(), name.end(), ':', '_');
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string path = *folder + "/" + name;
    if (!OsFileManager::defaultManager()->fileExistsAtPath(path))
        return {};
    auto held = RDBookIdentifier::identifierFromBookPath(path);
    if (!held || *held != assetID)
        return {};
    auto unlisted = RDImportedFilesMaintenance::unlistedBookItems(*folder);
    if (!unlisted || std::find(unlisted->begin(), unlisted->end(), path) == unlisted->end())
        return {};
    return path;
}

void RDLibraryDataSourcePlistImporting::importBookWithAssetID(std::string const& assetID, std::string const& sourcePath, RDAssetCompletion completion,
    std::function<void()> handOff)
{
    using namespace RDLibraryDataSourcePlistImportingDetail;
    log().notice("RDLibraryDataSourcePlistImporting: p_importBookWithAssetID: {}, srcPath: {}.", OsHashed(assetID), OsHashed(sourcePath));
    auto fileManager = OsFileManager::defaultManager();
    auto invalid = [&](std::string const& why, std::string const& reason) {
        log().notice("RDLibraryDataSourcePlistImporting: Not a valid asset.  Removing: {}", OsHashed(sourcePath));
        completion(nullptr, invalidAssetError(why, reason));
        deletePath(sourcePath);
    };
    bool isDirectory = false;
    if (assetID.empty() || sourcePath.empty() || !fileManager->fileExistsAtPath(sourcePath, isDirectory))
        return invalid("no identifier or no file", "unreadable package");

    // A second request for a book whose import is still running learns that
    // import's outcome when it has one (not before: the book may yet fail to
    // be listed); the running import keeps its record.
    std::shared_ptr<RDPlistImportingOperationAttributes> running;
    m_ivarSerialQueue->sync([&] {
        if (auto found = m_importingOperationsInFlight.find(assetID); found != m_importingOperationsInFlight.end())
            running = found->second;
    });
    if (running) {
        log().notice("RDLibraryDataSourcePlistImporting: {} is being imported already.", OsHashed(assetID));
        if (handOff)
            handOff();
        running->completeAlong([completion, sourcePath](RDAssetRef asset, std::optional<OsError> error) {
            completion(std::move(asset), std::move(error));
            deletePath(sourcePath);
        });
        return;
    }

    std::string destinationPath = destPathFromSrcPath(sourcePath);
    if (destinationPath.empty())
        return invalid("no library folder to import into", {});
    // The same book left unlisted under the name this import would take (by
    // an import that was killed, say) is replaced rather than joined by a
    // second copy under another name.
    std::string reusablePath = reusableDestinationForAssetID(assetID, sourcePath);
    if (!reusablePath.empty())
        destinationPath = reusablePath;
    int16_t contentType = RDAssetUtilities::contentTypeForPath(destinationPath);
    bool isZipArchive = false;
    int16_t state = 1;
    std::shared_ptr<OsZipArchive const> archive;
    std::shared_ptr<RDImportBookHelper> helper;
    if (!isDirectory && contentType != 3) {
        auto opened = OsZipArchive::open(sourcePath);
        if (!opened)
            return invalid("neither a folder, a PDF nor a zip archive", "not an EPUB");
        archive = *opened;
        // The package's own files are read straight from the archive, once,
        // and a book no reader could open is refused before anything of it
        // is unpacked.
        helper = RDImportBookHelper::helperForArchive(archive, destinationPath, contentType);
        if (!helper)
            return invalid("no reader opens the imported book", "unreadable package");
        isZipArchive = true;
        state = 2;
    }

    auto asset = RDPlistImportingAsset::newBlankAsset();
    asset->setAssetID(assetID);
    asset->setDataSourceIdentifier(identifier());
    asset->setContentType(contentType);
    asset->setState(state);
    auto record = RDPlistImportingOperationAttributes::initWithAssetID(assetID, contentType);
    record->asset = asset;
    record->assetSourcePath = sourcePath;
    record->importCompletionBlock = completion;
    record->handedOffBlock = std::move(handOff);
    record->isZipArchive = isZipArchive;
    record->helper = helper;
    m_ivarSerialQueue->sync([&] { m_importingOperationsInFlight[assetID] = record; });

    if (isZipArchive) {
        // The cover is there at once, before the extraction ends.
        if (auto cover = coverImageFromZipArchive(*archive); cover && *cover)
            HXCacheManager::defaultCacheManager()->addCGImage(std::move(**cover), assetID, 3, 206);
        // The book shows in the library while it is extracted.
        if (auto library = this->library())
            library->libraryDataSourceAddedAsset(*this, asset);
    }
    auto operation = RDExtractFileOperation::create(sourcePath, destinationPath,
        isZipArchive ? RDExtractFileSourceType::ZipArchive : RDExtractFileSourceType::Copy, weakAs<RDLibraryDataSourcePlistImporting>(), record);
    if (!reusablePath.empty())
        operation->setReplaceableDestinationPath(reusablePath);
    operation->setForcedFileProtectionCompleteUntilFirstUserAuthentication(true);
    operation->setFixFilePermissions(true);
    if (archive)
        operation->setArchive(archive);
    m_assetImportingQueue->addOperation(operation);
}

OsResult<std::optional<OsData>> RDLibraryDataSourcePlistImporting::coverImageFromZipArchive(std::string const& path)
{
    auto archive = OsZipArchive::open(path);
    if (!archive)
        return std::optional<OsData>();
    return coverImageFromZipArchive(**archive);
}

OsResult<std::optional<OsData>> RDLibraryDataSourcePlistImporting::coverImageFromZipArchive(OsZipArchive const& archive)
{
    // Members are read whole: anything larger than a cover may be cannot be one.
    constexpr uint64_t largestCover = 64u * 1024 * 1024;
    constexpr uint64_t largestMetadata = 4u * 1024 * 1024;
    auto read = [&](std::string const& name, uint64_t limit) -> std::optional<OsData> {
        auto entry = archive.entryNamed(name);
        if (!entry || entry->uncompressedSize > limit)
            return std::nullopt;
        auto bytes = archive.dataForEntry(*entry);
        if (!bytes || bytes->empty())
            return std::nullopt;
        return std::move(*bytes);
    };
    auto data = read(kQXJLibraryPlistArtworkName, largestCover);
    if (!data) {
        if (!archive.entryNamed(kQXJLibraryPlistMetadataName))
            return RDLibraryDataSourceError(kRDLibraryDataSourceErrorMissingTunoraMetadata, "the archive has no cover and no store metadata");
        // Read in memory rather than through a copy in a shared temporary
        // folder: nothing else can see or replace it there.
        if (auto bytes = read(kQXJLibraryPlistMetadataName, largestMetadata)) {
            if (auto metadata = OsPropertyListParse(*bytes); metadata && metadata->isDictionary()) {
                auto coverPath = QXJLibraryPlist::coverPathFromPlistEntry(&metadata->dictionaryValue());
                if (!coverPath || coverPath->empty())
                    return RDLibraryDataSourceError(kRDLibraryDataSourceErrorMissingCoverPath, "the store metadata names no cover");
                data = read(*coverPath, largestCover);
            }
        }
    }
    if (!data || QXJCoverUtilities::isUndesirableImageData(*data) || !QXJCoverUtilities::pixelSizeOfImageData(*data))
        return std::optional<OsData>();
    return data;
}

void RDLibraryDataSourcePlistImporting::extractOperationDidUpdateProgress(RDExtractFileOperation& operation)
{
    using namespace RDLibraryDataSourcePlistImportingDetail;
    auto record = std::dynamic_pointer_cast<RDPlistImportingOperationAttributes>(operation.userContext());
    if (!record || record->identifier().empty())
        return;
    double progress = operation.progress();
    log().debug("[RDLibraryDataSourcePlistImporting] extractOperationDidUpdateProgress with assetID/path/progress [{} | {} | {}]",
        OsHashed(record->identifier()), OsHashed(operation.sourcePath()), progress);
    OsDictionary status { { "assetID", record->identifier() }, { "state", int64_t(progress < 1.0 ? 4 : 5) }, { "progress", progress },
        { "timeRemaining", 0.0 }, { "bytesDone", INT64_MAX }, { "fileSize", INT64_MAX } };
    OsNotificationCenter::defaultCenter()->postNotificationName(RDLibraryDownloadStatusNotification, sharedAs<OsObject>(),
        OsDictionary { { RDLibraryDownloadStatusKey, OsArray { status } } });
}

void RDLibraryDataSourcePlistImporting::extractOperationDidFinish(RDExtractFileOperation& operation)
{
    if (!OsDispatchQueue::isMainThread())
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "isMainThread", "extractOperationDidFinish: called from background thread");
    auto strong = operation.sharedAs<RDExtractFileOperation>();
    m_workQueue->async([weak = weakAs<RDLibraryDataSourcePlistImporting>(), strong] {
        if (auto self = weak.lock())
            return self->finishExtraction(strong);
        if (auto record = std::dynamic_pointer_cast<RDPlistImportingOperationAttributes>(strong->userContext()))
            record->complete(nullptr, RDLibraryDataSourcePlistImportingDetail::invalidAssetError("the importing data source went away"));
    });
}

void RDLibraryDataSourcePlistImporting::finishExtraction(std::shared_ptr<RDExtractFileOperation> const& operation)
{
    using namespace RDLibraryDataSourcePlistImportingDetail;
    auto record = std::dynamic_pointer_cast<RDPlistImportingOperationAttributes>(operation->userContext());
    if (!record)
        return;
    std::string destinationPath = operation->destinationPath();
    bool isDirectory = false;
    OsFileManager::defaultManager()->fileExistsAtPath(destinationPath, isDirectory);
    auto destinationURL = OsURL::fileURL(destinationPath, isDirectory);
    log().notice("[RDLibraryDataSourcePlistImporting] extractOperationDidFinish with URL [{}]", OsHashed(destinationURL.absoluteString()));
    auto coordinator = OsFileCoordinator::create();
    auto intent = OsFileAccessIntent::readingIntentWithURL(destinationURL, OsFileCoordinatorReadingWithoutChanges);
    auto weak = weakAs<RDLibraryDataSourcePlistImporting>();
    coordinator->coordinateAccessWithIntents({ intent }, m_coordinationQueue,
        [weak, coordinator, record, destinationURL, destinationPath](std::optional<OsError> error) {
            auto self = weak.lock();
            if (!self)
                return record->complete(nullptr, invalidAssetError("the importing data source went away"));
            log().debug("[RDLibraryDataSourcePlistImporting] coordinateAccessWithIntents with URL [{}]", OsHashed(destinationURL.absoluteString()));
            if (error) {
                log().error("[RDLibraryDataSourcePlistImporting] coordinateReadingItemAtURL Error taking coordinate read for {};  Error: {}",
                    OsHashed(destinationURL.absoluteString()), OsPublic(error->description()));
                return self->failImport(record, *error, destinationPath);
            }
            // A book archive was read before it was unpacked.
            auto helper = record->helper ? record->helper : RDImportBookHelper::helperForURL(destinationURL);
            auto asset = record->asset;
            asset->setAssetID(record->assetID());
            asset->setTemporaryAssetID(record->temporaryAssetID());
            if (!helper) {
                // Nothing can read the book: the import ends here, as a failure.
                return self->failImport(record, invalidAssetError("no reader opens the imported book", "unreadable package"), destinationPath);
            }
            self->describeBook(*asset, record->contentType, destinationURL, *helper, record->identifier());
            auto writer = self->plistWriter();
            if (!writer)
                return self->failImport(record, invalidAssetError("no list to record the book in"), destinationPath);
            writer->addPlistAssetsUnlessListed({ asset }, [weak, record, asset, destinationPath](bool success,
                                                              std::map<std::string, std::string> const& alreadyListed, std::optional<OsError> error) {
                auto self = weak.lock();
                if (!self) {
                    // The list holds the book (or not) whatever became of this source.
                    if (success) {
                        record->complete(asset, std::nullopt);
                        deletePath(record->assetSourcePath);
                    } else {
                        record->complete(nullptr, error.value_or(invalidAssetError("the library list could not be written")));
                    }
                    return;
                }
                if (!success) {
                    // The book is not listed: nothing that depends on the entry goes ahead.
                    return self->failImport(record, error.value_or(invalidAssetError("the library list could not be written")), destinationPath,
                        false);
                }
                if (auto listed = alreadyListed.find(asset->assetID()); listed != alreadyListed.end()) {
                    // Another import (another process, say) listed the book
                    // while this one extracted it: the listed copy stays, and
                    // this import's own copy goes.
                    log().notice("[RDLibraryDataSourcePlistImporting] {} was listed meanwhile, keeping the listed copy.", OsHashed(asset->assetID()));
                    if (!listed->second.empty() && listed->second != destinationPath) {
                        deletePath(destinationPath);
                        bool isDirectory = false;
                        OsFileManager::defaultManager()->fileExistsAtPath(listed->second, isDirectory);
                        asset->setUrl(OsURL::fileURL(listed->second, isDirectory));
                    }
                }
                log().info("[RDLibraryDataSourcePlistImporting] now calling the reloadCounterpart for asset with assetID/URL [{} | {}]",
                    OsHashed(record->identifier()), OsHashed(asset->url().absoluteString()));
                // The list's own write has already put the book in the
                // library; a handler wired at launch may ask for more.
                if (self->m_reloadCounterpartHandler)
                    self->m_reloadCounterpartHandler();
                if (record->isZipArchive) {
                    if (auto library = self->library())
                        library->libraryDataSourceRemovedAsset(*self, std::static_pointer_cast<RDAsset>(asset));
                }
                record->complete(asset, std::nullopt);
                self->m_ivarSerialQueue->async([weak, record] {
                    if (auto self = weak.lock())
                        self->m_importingOperationsInFlight.erase(record->identifier());
                    deletePath(record->assetSourcePath);
                });
            });
            // The list writer owns the book now; the next import may begin
            // while this one's write is under way, so that writes close
            // together become one.
            record->handOff();
        });
}

void RDLibraryDataSourcePlistImporting::describeBook(RDPlistImportingAsset& asset, int16_t contentType, OsURL const& url, RDImportBookHelper& helper,
    std::string const& cacheIdentifier)
{
    std::string path = url.filePath();
    asset.setContentType(contentType);
    asset.setUrl(url);
    asset.setDataSourceInsertionDate(OsDate::now());
    asset.setState(1);
    if (contentType != 3) {
        auto metadata = OsPropertyListReadFile(path + "/tunoraMetadata.plist");
        if (metadata && metadata->isDictionary()) {
            auto const& dictionary = metadata->dictionaryValue();
            if (auto itemID = dictionary.find("itemId")) {
                if (itemID->isString())
                    asset.setStoreID(itemID->stringValue());
                else if (itemID->isNumber())
                    asset.setStoreID(std::to_string(itemID->integerValue()));
            }
            if (auto sample = dictionary.find("isSample"))
                asset.setSample(sample->boolValue());
        }
    }
    std::string title = contentType == 3 ? std::string() : helper.metadataForKey(PLHelperStringMetadataTitleKey).value_or("");
    if (title.empty())
        title = url.deletingPathExtension().lastPathComponent();
    if (!title.empty()) {
        asset.setTitle(title);
        if (contentType == 3 && helper.acceptsSetMetadata()) {
            // Files handed over by an item provider carry a temporary name.
            if (title.rfind(".com.kestrane.platform.item-provider", 0) == 0)
                title = "Untitled.pdf";
            asset.setTitle(title);
            helper.setMetadataForKey(title, PLHelperStringMetadataTitleKey);
        }
    }
    auto author = helper.metadataForKey(PLHelperStringMetadataAuthorKey);
    if (author)
        asset.setAuthor(*author);
    auto language = helper.metadataForKey(PLHelperStringMetadataLanguageKey);
    auto pageProgressionDirection = helper.metadataForKey(PLHelperStringMetadataPageProgressionKey);
    // The book's record (when the store has one for this identifier)
    // takes what the package says, so that a right-to-left book
    // reads and shows that way before it is parsed again.
    if (auto cache = m_metadataCache.lock())
        cache->saveTitle(title.empty() ? std::nullopt : std::optional(title), author, std::nullopt, language, pageProgressionDirection, cacheIdentifier);
    if (asset.sortTitle().empty())
        asset.setSortTitle(asset.title());
    asset.setPurchaseDate(OsDate::now());
}

void RDLibraryDataSourcePlistImporting::extractOperationDidFail(RDExtractFileOperation& operation)
{
    if (!OsDispatchQueue::isMainThread())
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "isMainThread", "extractOperationDidFail: called from background thread");
    auto record = std::dynamic_pointer_cast<RDPlistImportingOperationAttributes>(operation.userContext());
    if (!record)
        return;
    RDLibraryDataSourcePlistImportingDetail::log().error("[RDLibraryDataSourcePlistImporting] extractOperationDidFail with assetID/path [{} | {}]",
        OsHashed(record->identifier()), OsHashed(operation.sourcePath()));
    OsDictionary userInfo { { OsLocalizedDescriptionKey, std::string("The book could not be copied into the library.") } };
    if (operation.error()) {
        userInfo.set(OsUnderlyingErrorKey, OsValue(operation.error()->description()));
        if (auto reason = RDImportFailureReason(*operation.error()); !reason.empty())
            userInfo.set(kRDImportFailureReasonKey, reason);
    }
    if (record->asset && record->asset->url().isValid())
        userInfo.set("OsURLErrorKey", record->asset->url().absoluteString());
    OsError error(kRDLibraryDataSourceDomain, kRDLibraryDataSourceErrorImportFailed, userInfo);
    // A failed extraction made nothing at the destination; whatever is there
    // belongs to someone else.
    failImport(record, error, std::nullopt);
}

void RDLibraryDataSourcePlistImporting::failImport(std::shared_ptr<RDPlistImportingOperationAttributes> const& record, OsError const& error,
    std::optional<std::string> const& destinationToRemove, bool deleteSource)
{
    // Whatever the import put in the library or its folder goes again.
    if (record->isZipArchive) {
        if (auto library = this->library())
            library->libraryDataSourceRemovedAsset(*this, std::static_pointer_cast<RDAsset>(record->asset));
    }
    if (destinationToRemove)
        deletePath(*destinationToRemove);
    m_ivarSerialQueue->async([weak = weakAs<RDLibraryDataSourcePlistImporting>(), record, error, deleteSource] {
        record->complete(nullptr, error);
        if (auto self = weak.lock())
            self->m_importingOperationsInFlight.erase(record->identifier());
        if (deleteSource)
            deletePath(record->assetSourcePath);
    });
}

void RDLibraryDataSourcePlistImporting::deletePath(std::string const& path)
{
    if (!path.empty() && OsFileManager::defaultManager()->fileExistsAtPath(path))
        (void)OsFileManager::defaultManager()->removeItemAtPath(path);
}

bool RDLibraryDataSourcePlistImporting::isImportInFlight(std::string const& assetID) const
{
    bool found = false;
    m_ivarSerialQueue->sync([&] { found = m_importingOperationsInFlight.count(assetID) > 0; });
    return found;
}

void RDLibraryDataSourcePlistImporting::assetForLibraryAsset(RDLibraryAsset const& libraryAsset, RDAssetCompletion completion)
{
    if (!completion)
        return;
    if (libraryAsset.temporaryAssetID.empty() && libraryAsset.assetID.empty())
        return completion(nullptr, std::nullopt);
    // Imports started here are filed under their permanent identifier.
    std::string key = libraryAsset.temporaryAssetID.empty() ? libraryAsset.assetID : libraryAsset.temporaryAssetID;
    m_ivarSerialQueue->async([weak = weakAs<RDLibraryDataSourcePlistImporting>(), key, completion] {
        RDAssetRef asset;
        if (auto self = weak.lock()) {
            if (auto found = self->m_importingOperationsInFlight.find(key); found != self->m_importingOperationsInFlight.end())
                asset = found->second->asset;
        }
        completion(asset, std::nullopt);
    });
}

bool RDLibraryDataSourcePlistImporting::fetchAssetsWithCompletion(RDAssetsCompletion completion)
{
    m_ivarSerialQueue->async([weak = weakAs<RDLibraryDataSourcePlistImporting>(), completion] {
        std::vector<RDAssetRef> assets;
        if (auto self = weak.lock()) {
            for (auto const& [identifier, record] : self->m_importingOperationsInFlight)
                assets.push_back(record->asset);
        }
        if (completion)
            completion(std::move(assets), std::nullopt);
    });
    return true;
}

bool RDLibraryDataSourcePlistImporting::clearAgingDocumentInbox()
{
    m_assetImportingQueue->addOperationWithBlock([weak = weakAs<RDLibraryDataSourcePlistImporting>()] {
        auto self = weak.lock();
        if (!self)
            return;
        RDImportedFilesMaintenance::clearAgingDocumentInbox(RDImportedFilesMaintenance::documentInboxPath(), [&](OsURL const& url) {
            if (!self->canImportURL(url, false, {}))
                return false;
            auto assetID = RDBookIdentifier::identifierFromBookPath(url.filePath());
            return assetID && self->isImportInFlight(*assetID);
        });
    });
    return true;
}

void RDLibraryDataSourcePlistImporting::removeLeftoversOfEndedImports()
{
    // On the importing queue: no import of this process runs meanwhile.
    m_assetImportingQueue->addOperationWithBlock([weak = weakAs<RDLibraryDataSourcePlistImporting>()] {
        auto self = weak.lock();
        if (!self)
            return;
        std::string folder = self->importDestinationPath().value_or(std::string());
        RDImportedFilesMaintenance::removeLeftoversOfEndedImports(folder, RDImportedFilesMaintenance::cacheInboxPath());
        if (!folder.empty())
            self->adoptUnlistedBooks(folder);
    });
}

void RDLibraryDataSourcePlistImporting::adoptUnlistedBooks(std::string const& folder)
{
    using namespace RDLibraryDataSourcePlistImportingDetail;
    auto unlisted = RDImportedFilesMaintenance::unlistedBookItems(folder);
    if (!unlisted) {
        log().error("RDLibraryDataSourcePlistImporting: could not look for books no list names: {}", unlisted.error().description());
        return;
    }
    if (unlisted->empty())
        return;
    auto writer = plistWriter();
    if (!writer) {
        log().error("RDLibraryDataSourcePlistImporting: no list to record {} unlisted books in; they stay for now.", int64_t(unlisted->size()));
        return;
    }
    auto group = OsDispatchGroup::create();
    for (auto const& path : *unlisted) {
        // A book the import would have listed is listed now; anything else
        // is the rest of an import that failed or of a deletion.
        auto assetID = RDBookIdentifier::identifierFromBookPath(path);
        bool isDirectory = false;
        OsFileManager::defaultManager()->fileExistsAtPath(path, isDirectory);
        auto url = OsURL::fileURL(path, isDirectory);
        auto helper = assetID ? RDImportBookHelper::helperForURL(url) : nullptr;
        if (!helper) {
            if (RDImportedFilesMaintenance::removeUnlistedBookItem(path))
                log().notice("RDLibraryDataSourcePlistImporting: removed {}, which no list names and no reader opens.", OsHashed(path));
            continue;
        }
        auto asset = RDPlistImportingAsset::newBlankAsset();
        asset->setAssetID(*assetID);
        asset->setDataSourceIdentifier(identifier());
        describeBook(*asset, RDAssetUtilities::contentTypeForPath(path), url, *helper, *assetID);
        group->enter();
        writer->addPlistAssetsUnlessListed({ asset },
            [group, path, assetID = *assetID](bool success, std::map<std::string, std::string> const& alreadyListed, std::optional<OsError>) {
                auto listed = alreadyListed.find(assetID);
                if (!success) {
                    log().error("RDLibraryDataSourcePlistImporting: could not list {}; it stays for the next launch.", OsHashed(path));
                } else if (listed == alreadyListed.end()) {
                    log().notice("RDLibraryDataSourcePlistImporting: listed {} again, which an ended import left unlisted.", OsHashed(path));
                } else if (!listed->second.empty() && !RDImportedFilesMaintenance::isSameItem(listed->second, path)) {
                    // The book is listed with another copy: this one is a duplicate.
                    if (RDImportedFilesMaintenance::removeUnlistedBookItem(path))
                        log().notice("RDLibraryDataSourcePlistImporting: removed {}, another copy of a listed book.", OsHashed(path));
                }
                group->leave();
            });
    }
    // Imports asked for meanwhile wait on this queue, so that they find these
    // books listed; the wait is bounded in case the main queue is held up.
    if (!group->wait(OsDispatchTimeout::seconds(60)))
        log().error("RDLibraryDataSourcePlistImporting: listing unlisted books is taking long; imports go on meanwhile.");
}

bool RDLibraryDataSourcePlistImporting::hasCleanedUpImportedFiles() const
{
    return RDImportedFilesMaintenance::hasCleanedUpImportedFiles(*OsUserDefaults::standardUserDefaults());
}

void RDLibraryDataSourcePlistImporting::cleanupImportedFiles()
{
    auto folder = importDestinationPath();
    if (!folder)
        return;
    RDImportedFilesMaintenance::cleanupImportedFilesInFolderAsync(*folder, OsUserDefaults::standardUserDefaults());
}
