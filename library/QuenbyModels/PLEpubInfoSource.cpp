#include "PLEpubInfoSource.h"

#include "AssetEngineLibraryMgr.h"
#include "HXBookFormat.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsFetchRequest.h"
#include "OsFileManager.h"
#include "OsLog.h"
#include "OsManagedObjectContextNotification.h"
#include "OsMergePolicy.h"
#include "OsPersistentStore.h"
#include "OsPersistentStoreCoordinator.h"
#include "OsStoreText.h"
#include "PLBookInfo.h"
#include "PLBookInfoModel.h"
#include "PLHelperMetadataKeys.h"
#include "PLLogCategories.h"
#include "QXJLibraryPlist.h"
#include "RDBookParser.h"

#include <filesystem>
#include <unordered_map>
#include <system_error>

std::shared_ptr<PLEpubInfoSource> PLEpubInfoSource::sharedInstance()
{
    // Lives as long as the process: every change is saved when it is made, and
    // tearing the store down among the other static objects at exit would
    // race the logging and dispatch objects it still uses.
    static auto* instance = new std::shared_ptr<PLEpubInfoSource>(create("PLBookInfo"));
    return *instance;
}

std::shared_ptr<PLEpubInfoSource> PLEpubInfoSource::create(std::string identifier)
{
    auto source = std::shared_ptr<PLEpubInfoSource>(new PLEpubInfoSource(std::move(identifier)));
    source->setUp();
    return source;
}

PLEpubInfoSource::PLEpubInfoSource(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

PLEpubInfoSource::~PLEpubInfoSource()
{
    if (m_saveObserver)
        OsManagedObjectContext::removeObserver(m_saveObserver);
    if (m_privateContext)
        m_privateContext->performAndWait([&] { m_privateContext->reset(); });
}

void PLEpubInfoSource::setUp()
{
    PLBookInfoModel::registerModel();
    m_metadataQueue = OsDispatchQueue::createSerial("com.kestrane.Folira.PLEpubInfoSource.metadata", OsQoSClass::Utility);
    auto container = persistentContainer();
    m_privateContext = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue);
    m_privateContext->setPersistentStoreCoordinator(container->persistentStoreCoordinator());
    m_privateContext->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());
    std::weak_ptr<PLEpubInfoSource> weak = sharedAs<PLEpubInfoSource>();
    m_saveObserver = OsManagedObjectContext::addObserver(OsManagedObjectContextDidSaveNotification, nullptr,
        [weak](OsManagedObjectContextNotification const& notification) {
            auto self = weak.lock();
            if (!self || !notification.context || notification.context == self->m_privateContext)
                return;
            if (notification.context->persistentStoreCoordinator() != self->m_privateContext->persistentStoreCoordinator())
                return;
            self->m_privateContext->performAndWait([&] { self->m_privateContext->mergeChangesFromContextDidSaveNotification(notification); });
        });
}

std::string PLEpubInfoSource::persistentStoreDirectory() const
{
    auto caches = OsFileManager::defaultManager()->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User);
    std::string base = caches.empty() ? std::string() : caches.front().path();
    return (std::filesystem::path(base) / "PLEpubInfoSource").string();
}

void PLEpubInfoSource::recreatePersistentStoreDirectory() const
{
    std::error_code error;
    std::filesystem::create_directories(persistentStoreDirectory(), error);
}

std::string PLEpubInfoSource::persistentStoreFileName()
{
    std::lock_guard guard(m_lock);
    if (!m_fileName)
        m_fileName = m_identifier + "-v20220131-" + OsDevice::systemVersion() + ".sqlite";
    return *m_fileName;
}

std::shared_ptr<OsPersistentContainer> PLEpubInfoSource::persistentContainer()
{
    auto directory = persistentStoreDirectory();
    auto fileName = persistentStoreFileName();
    recreatePersistentStoreDirectory();
    std::lock_guard guard(m_lock);
    if (m_container)
        return m_container;
    auto container = OsPersistentContainer::create("PLBookInfo");
    auto path = (std::filesystem::path(directory) / fileName).string();
    auto description = OsPersistentStoreDescription::persistentStoreDescriptionWithPath(path);
    description.setOption(OsValue("none"), "FileProtection");
    // The store only caches what parsing the books gives again: a commit
    // need not wait for the disk (the write-ahead log keeps the file sound,
    // and a record lost to a power cut is parsed again on demand).
    description.setOption(OsValue(OsDictionary { { "synchronous", "NORMAL" } }), OsSQLitePragmasOption);
    container->setPersistentStoreDescriptions({ description });
    bool failed = true;
    container->loadPersistentStores([&](OsPersistentStoreDescription const& loaded, std::optional<OsError> error) {
        if (error) {
            PLLog().error("Error adding PLBookInfo Persistent Store at {}: {}", path, error->description());
            // An unreadable store is only a cache of parsed books: it is
            // replaced once, and every book is parsed again on demand.
            auto destroyed = container->persistentStoreCoordinator()->destroyPersistentStoreAtURL(loaded.URL(), loaded.type(), loaded.options());
            if (!destroyed)
                PLLog().error("Error trying to destroy the PLBookInfo Store at {}: {}", path, destroyed.error().description());
        } else {
            failed = false;
            PLLog().notice("Added PLBookInfo Persistent Store at {}", path);
        }
    });
    if (failed) {
        container->loadPersistentStores([&](OsPersistentStoreDescription const&, std::optional<OsError> error) {
            if (error) {
                PLLog().error("Error trying again to add PLBookInfo Persistent Store at {}: {}", path, error->description());
            } else {
                failed = false;
                PLLog().notice("Added PLBookInfo Persistent Store at {} on second trying", path);
            }
        });
    }
    if (failed)
        OS_FATAL("Failed to add PLBookInfo persistent store");
    m_container = container;
    return m_container;
}

std::shared_ptr<OsManagedObjectContext> PLEpubInfoSource::newManagedObjectContextWithPrivateQueueConcurrency()
{
    auto context = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(persistentContainer()->persistentStoreCoordinator());
    context->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());
    return context;
}

void PLEpubInfoSource::performBackgroundTaskAndWait(std::function<void(std::shared_ptr<OsManagedObjectContext> const&)> const& block)
{
    if (!block)
        return;
    auto context = newManagedObjectContextWithPrivateQueueConcurrency();
    context->performAndWait([&] { block(context); });
}

std::optional<std::string> PLEpubInfoSource::databaseKeyFromLibraryManagerInfo(OsDictionary const* entry, OsURL const& url) const
{
    return QXJLibraryPlist::assetIDFromPlistEntry(entry, url.path());
}

void PLEpubInfoSource::saveLoggingErrors(std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context->hasChanges())
        return;
    auto saved = context->save();
    if (!saved) {
        PLLog().error("Error saving book info: {}", saved.error().description());
        context->rollback();
    }
}

std::shared_ptr<PLBookInfo> PLEpubInfoSource::materialize(std::optional<OsManagedObjectID> const& objectID, std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!objectID || !context)
        return nullptr;
    std::shared_ptr<PLBookInfo> book;
    context->performAndWait([&] {
        auto object = context->existingObjectWithID(*objectID);
        if (object)
            book = std::dynamic_pointer_cast<PLBookInfo>(*object);
    });
    return book;
}

std::shared_ptr<PLBookInfo> PLEpubInfoSource::existingBookInfoWithPredicate(std::optional<OsPredicate> const& predicate,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!predicate)
        return nullptr;
    std::optional<OsManagedObjectID> objectID;
    m_privateContext->performAndWait([&] {
        OsFetchRequest request("PLBookInfo");
        request.setPredicate(predicate);
        auto ids = m_privateContext->executeFetchRequestForObjectIDs(request);
        if (ids && !ids->empty())
            objectID = ids->back();
    });
    return materialize(objectID, context);
}

std::shared_ptr<PLBookInfo> PLEpubInfoSource::existingBookInfoForURL(OsURL const& url, std::shared_ptr<OsManagedObjectContext> const& context)
{
    return existingBookInfoWithPredicate(PLBookInfo::bookBundlePathPredicate(url.path()), context);
}

std::shared_ptr<PLBookInfo> PLEpubInfoSource::existingBookInfoForDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const& context)
{
    return existingBookInfoWithPredicate(PLBookInfo::databaseKeyPredicate(key), context);
}

void PLEpubInfoSource::readableBookInfoForDatabaseKeySync(std::string const& key, std::function<void(PLBookInfo&)> const& block)
{
    performBackgroundTaskAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLBookInfo");
        request.setPredicate(PLBookInfo::databaseKeyPredicate(key));
        auto found = context->executeFetchRequest(request);
        if (found && !found->empty() && block)
            block(static_cast<PLBookInfo&>(*found->back()));
    });
}

void PLEpubInfoSource::writableBookInfoForDatabaseKeySync(std::string const& key, std::function<void(PLBookInfo&)> const& block)
{
    performBackgroundTaskAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        OsFetchRequest request("PLBookInfo");
        request.setPredicate(PLBookInfo::databaseKeyPredicate(key));
        auto found = context->executeFetchRequest(request);
        if (!found || found->empty())
            return;
        auto& book = static_cast<PLBookInfo&>(*found->back());
        if (block)
            block(book);
        if (context->hasChanges()) {
            auto saved = context->save();
            if (!saved)
                PLLog().error("Error updating book: {} -- {}", book.bookBundlePath().value_or(""), saved.error().description());
        }
    });
}

void PLEpubInfoSource::setPropertiesOfBookWithPlistEntry(PLBookInfo& book, OsDictionary const* entry)
{
    if (!entry)
        return;
    auto asValue = [](std::optional<std::string> const& value) { return value ? OsValue(*value) : OsValue(); };
    book.setCleanedStringIfString("storeId", asValue(QXJLibraryPlist::storeIdFromPlistEntry(entry)));
    book.setOptionalString("bookUniqueId", QXJLibraryPlist::uniqueIdFromPlistEntry(entry));
    book.setCleanedStringIfString("temporaryItemIdentifier", asValue(QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(entry)));
    book.setBookAuthor(QXJLibraryPlist::authorFromPlistEntry(entry));
    book.setCleanedStringIfString("sortAuthor", asValue(QXJLibraryPlist::sortAuthorFromPlistEntry(entry)));
    auto title = QXJLibraryPlist::titleFromPlistEntry(entry);
    book.setBookTitle(title);
    book.setCleanedStringIfString("sortTitle", asValue(title));
    book.setGenre(QXJLibraryPlist::genreFromPlistEntry(entry));
    book.setValueForKey("sampleContent", QXJLibraryPlist::isSampleFromPlistEntry(entry));
    book.setOptionalString("bookEpubId", QXJLibraryPlist::packageIdentifierFromPlistEntry(entry));
}

std::shared_ptr<PLBookInfo> PLEpubInfoSource::bookInfoForDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const& context)
{
    std::optional<OsManagedObjectID> objectID;
    m_privateContext->performAndWait([&] {
        auto book = PLBookInfo::bookFromDatabaseKey(key, m_privateContext);
        if (!book) {
            book = m_privateContext->insertNewObject<PLBookInfo>("PLBookInfo");
            book->setValueForKey("databaseKey", key);
        }
        saveLoggingErrors(m_privateContext);
        objectID = book->objectID();
        if (context != m_privateContext)
            m_privateContext->reset();
    });
    return materialize(objectID, context);
}

struct PLEpubInfoSource::BatchLookup {
    std::unordered_map<std::string, std::shared_ptr<PLBookInfo>> byPath;
    std::unordered_map<std::string, std::shared_ptr<PLBookInfo>> byKey;

    static std::string folded(std::string_view text) { return OsStoreText::fold(text, OsStoreText::CaseInsensitive); }

    // The record whose field (as it is now, unsaved changes included) is
    // `text`: one of the batch's, else a saved one that no change of the
    // batch moved away from it.
    std::shared_ptr<PLBookInfo> find(bool byBundlePath, std::string const& text, std::shared_ptr<OsManagedObjectContext> const& context) const
    {
        auto wanted = folded(text);
        auto holds = [&](std::shared_ptr<PLBookInfo> const& book) {
            if (!book || book->isDeleted())
                return false;
            auto value = byBundlePath ? book->bookBundlePath().value_or("") : book->databaseKey();
            return folded(value) == wanted;
        };
        auto const& index = byBundlePath ? byPath : byKey;
        if (auto found = index.find(wanted); found != index.end() && holds(found->second))
            return found->second;
        OsFetchRequest request("PLBookInfo");
        request.setPredicate(byBundlePath ? PLBookInfo::bookBundlePathPredicate(text) : PLBookInfo::databaseKeyPredicate(text));
        request.setIncludesPendingChanges(false);
        auto stored = context->executeFetchRequest(request);
        if (!stored || stored->empty())
            return nullptr;
        // As the single look-ups choose: the last by path, the first by key.
        auto book = std::dynamic_pointer_cast<PLBookInfo>(byBundlePath ? stored->back() : stored->front());
        return holds(book) ? book : nullptr;
    }
    void add(std::shared_ptr<PLBookInfo> const& book)
    {
        if (auto path = book->bookBundlePath())
            byPath[folded(*path)] = book;
        byKey[folded(book->databaseKey())] = book;
    }
    void clear()
    {
        byPath.clear();
        byKey.clear();
    }
};

PLEpubInfoSource::Prepared PLEpubInfoSource::prepareBookInfoForURL(OsURL const& url, bool needsCoordination, std::optional<OsDate> const& updateDate,
    std::shared_ptr<ZCPackageFiles const> const& files, BatchLookup* batch)
{
    Prepared prepared;
    auto libraryMgr = AssetEngine::sharedInstance()->libraryMgr();
    auto book = batch ? batch->find(true, url.path(), m_privateContext) : existingBookInfoForURL(url, m_privateContext);
    if (!book) {
        auto key = libraryMgr->assetIDForAssetAtURLOnMainThread(url);
        std::optional<OsDictionary> entry;
        bool fetchedEntry = false;
        if (key.empty()) {
            entry = libraryMgr->metadataForAssetAtURL(url, needsCoordination);
            fetchedEntry = true;
            key = databaseKeyFromLibraryManagerInfo(entry ? &*entry : nullptr, url).value_or("");
        }
        if (key.empty()) {
            OsDictionary info { { AssetEngineErrorAssetURLUserInfoKey, url.absoluteString() },
                { AssetEngineErrorLibraryMgrInfoUserInfoKey, entry ? OsValue(*entry) : OsValue() } };
            prepared.error = OsError(AssetEngineErrorDomain, 2001, info);
            return prepared;
        }
        book = batch ? batch->find(false, key, m_privateContext) : PLBookInfo::bookFromDatabaseKey(key, m_privateContext);
        if (book) {
            // The same book at another path: moved or downloaded again.
            book->resetAsNewlyDownloaded();
        } else {
            book = m_privateContext->insertNewObject<PLBookInfo>("PLBookInfo");
            book->setValueForKey("databaseKey", key);
        }
        book->setBookBundlePath(url.path());
        if (!fetchedEntry)
            entry = libraryMgr->metadataForAssetAtURL(url, needsCoordination);
        setPropertiesOfBookWithPlistEntry(*book, entry ? &*entry : nullptr);
        book->setContentType(BookFormatByFilePath(url.path()));
    }
    bool wasCurrentParser = book->parserVersion() == PLBookInfoCurrentEpubParserVersion;
    if (updateDate)
        book->setValueForKey("updateDate", OsValue(*updateDate));
    int32_t code = 0;
    if (auto parser = RDBookParser::parserForBook(book, files)) {
        code = parser->parse(false);
        // Parsed now with the current parser and found a repeated spine
        // entry: annotations stored against the old ordinals need moving.
        prepared.repairDuplicates = !wasCurrentParser && code == 0 && parser->foundDuplicateSpineEntries();
    }
    prepared.book = book;
    if (batch)
        batch->add(book);
    if (code != 0) {
        auto entry = libraryMgr->metadataForAssetAtURL(url, false);
        OsDictionary info { { AssetEngineErrorAssetURLUserInfoKey, url.absoluteString() }, { "RDBookParserError", OsValue(int64_t(code)) },
            { AssetEngineErrorLibraryMgrInfoUserInfoKey, entry ? OsValue(*entry) : OsValue() } };
        int errorCode = code == -999 ? 2000 : code == -998 ? 2002 : 1001;
        prepared.error = OsError(AssetEngineErrorDomain, errorCode, info);
        // A parse that failed part-way keeps nothing: the record stays as it
        // was (or is not made) and the next request parses again. A package
        // refused for its encryption keeps its stamp, so it is not re-read.
        prepared.discard = code != -999;
    }
    return prepared;
}

OsResult<std::shared_ptr<PLBookInfo>> PLEpubInfoSource::bookInfoForURL(OsURL const& url, std::shared_ptr<OsManagedObjectContext> const& context,
    bool needsCoordination, std::optional<OsDate> updateDate)
{
    return bookInfoForURLReading(url, context, needsCoordination, updateDate, nullptr);
}

OsResult<std::shared_ptr<PLBookInfo>> PLEpubInfoSource::bookInfoForURL(OsURL const& url, std::shared_ptr<ZCPackageFiles const> files,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    return bookInfoForURLReading(url, context, false, std::nullopt, files);
}

OsResult<std::shared_ptr<PLBookInfo>> PLEpubInfoSource::bookInfoForURLReading(OsURL const& url, std::shared_ptr<OsManagedObjectContext> const& context,
    bool needsCoordination, std::optional<OsDate> updateDate, std::shared_ptr<ZCPackageFiles const> const& files)
{
    OS_ASSERT_NONFATAL(context != nullptr, "Invalid parameter not satisfying: moc");
    if (!context)
        return OsError(AssetEngineErrorDomain, 2001, "Invalid parameter not satisfying: moc");
    bool suspended = context != m_privateContext;
    if (suspended)
        m_metadataQueue->suspend();
    std::optional<OsError> failure;
    std::optional<OsManagedObjectID> objectID;
    bool repairDuplicates = false;
    m_privateContext->performAndWait([&] {
        auto prepared = prepareBookInfoForURL(url, needsCoordination, updateDate, files);
        failure = prepared.error;
        repairDuplicates = prepared.repairDuplicates;
        if (prepared.discard)
            m_privateContext->rollback();
        saveLoggingErrors(m_privateContext);
        if (prepared.book && !prepared.error)
            objectID = prepared.book->objectID();
        if (context != m_privateContext)
            m_privateContext->reset();
    });
    if (suspended)
        m_metadataQueue->resume();
    if (failure)
        return *failure;
    auto book = materialize(objectID, context);
    if (!book)
        return std::shared_ptr<PLBookInfo>();
    if (repairDuplicates)
        scheduleDuplicateDocumentRepair(book);
    return book;
}

std::vector<OsResult<std::shared_ptr<PLBookInfo>>> PLEpubInfoSource::bookInfosForURLs(std::vector<OsURL> const& urls,
    std::shared_ptr<OsManagedObjectContext> const& context, bool needsCoordination)
{
    std::vector<BookFile> books;
    books.reserve(urls.size());
    for (auto const& url : urls)
        books.push_back({ url, nullptr });
    return bookInfosForBookFilesReading(books, context, needsCoordination);
}

std::vector<OsResult<std::shared_ptr<PLBookInfo>>> PLEpubInfoSource::bookInfosForBookFiles(std::vector<BookFile> const& books,
    std::shared_ptr<OsManagedObjectContext> const& context)
{
    return bookInfosForBookFilesReading(books, context, false);
}

std::vector<OsResult<std::shared_ptr<PLBookInfo>>> PLEpubInfoSource::bookInfosForBookFilesReading(std::vector<BookFile> const& books,
    std::shared_ptr<OsManagedObjectContext> const& context, bool needsCoordination)
{
    std::vector<OsResult<std::shared_ptr<PLBookInfo>>> results;
    OS_ASSERT_NONFATAL(context != nullptr, "Invalid parameter not satisfying: moc");
    if (!context) {
        for (size_t i = 0; i < books.size(); ++i)
            results.push_back(OsError(AssetEngineErrorDomain, 2001, "Invalid parameter not satisfying: moc"));
        return results;
    }
    // Books are parsed as one at a time would be, but written in batches:
    // one transaction for many records instead of one each. Look-ups find
    // the batch's unsaved records in its own index, so a batch may be large.
    constexpr size_t batchSize = 256;
    std::vector<std::optional<OsError>> errors(books.size());
    std::vector<std::optional<OsManagedObjectID>> objectIDs(books.size());
    std::vector<bool> repair(books.size(), false);
    bool suspended = context != m_privateContext;
    if (suspended)
        m_metadataQueue->suspend();
    m_privateContext->performAndWait([&] {
        BatchLookup lookup;
        std::vector<std::pair<size_t, std::shared_ptr<PLBookInfo>>> pending;
        auto keep = [&](size_t index, Prepared const& prepared) {
            errors[index] = prepared.error;
            repair[index] = prepared.repairDuplicates;
            if (prepared.book)
                pending.emplace_back(index, prepared.book);
        };
        auto flush = [&] {
            saveLoggingErrors(m_privateContext);
            for (auto const& [index, book] : pending) {
                if (!errors[index] && !book->objectID().isTemporaryID())
                    objectIDs[index] = book->objectID();
            }
            pending.clear();
            lookup.clear();
            if (context != m_privateContext)
                m_privateContext->reset();
        };
        for (size_t index = 0; index < books.size(); ++index) {
            auto prepared = prepareBookInfoForURL(books[index].url, needsCoordination, std::nullopt, books[index].files, &lookup);
            if (prepared.discard) {
                // Only this book's changes may go: drop the batch and prepare
                // the books before it again (they come out the same).
                errors[index] = prepared.error;
                m_privateContext->rollback();
                lookup.clear();
                auto before = std::move(pending);
                pending.clear();
                for (auto const& [earlier, book] : before)
                    keep(earlier, prepareBookInfoForURL(books[earlier].url, needsCoordination, std::nullopt, books[earlier].files, &lookup));
                continue;
            }
            keep(index, prepared);
            if (pending.size() >= batchSize)
                flush();
        }
        flush();
    });
    if (suspended)
        m_metadataQueue->resume();
    for (size_t index = 0; index < books.size(); ++index) {
        if (errors[index]) {
            results.push_back(*errors[index]);
            continue;
        }
        auto book = materialize(objectIDs[index], context);
        if (book && repair[index])
            scheduleDuplicateDocumentRepair(book);
        results.push_back(book);
    }
    return results;
}

void PLEpubInfoSource::scheduleDuplicateDocumentRepair(std::shared_ptr<PLBookInfo> const& book)
{
    // The repair works on the annotations' interface context, on the main
    // thread: the record is read there in a main-queue context of its own.
    auto objectID = book->objectID();
    std::weak_ptr<PLEpubInfoSource> weak = sharedAs<PLEpubInfoSource>();
    m_metadataQueue->async([weak, objectID] {
        OsDispatchQueue::main()->async([weak, objectID] {
            auto self = weak.lock();
            if (!self)
                return;
            auto mainContext = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::MainQueue);
            mainContext->setPersistentStoreCoordinator(self->persistentContainer()->persistentStoreCoordinator());
            mainContext->setMergePolicy(OsMergePolicy::mergeByPropertyObjectTrump());
            if (auto record = self->materialize(objectID, mainContext))
                record->checkAnnotationsForDuplicatedDocuments();
        });
    });
}

std::optional<std::string> PLEpubInfoSource::metadataForKey(std::string const& key, OsURL const& url, bool needsCoordination)
{
    auto libraryMgr = AssetEngine::sharedInstance()->libraryMgr();
    bool isAssetID = key == PLHelperStringMetadataAssetIDKey;
    bool isPageProgression = key == PLHelperStringMetadataPageProgressionKey;
    if (isAssetID || isPageProgression) {
        auto answer = isAssetID ? libraryMgr->assetIDForAssetAtURLOnMainThread(url) : libraryMgr->pageProgressionDirectionForAssetAtURLOnMainThread(url);
        if (!answer.empty())
            return answer;
        auto entry = libraryMgr->metadataForAssetAtURL(url, needsCoordination);
        std::optional<std::string> derived;
        m_metadataQueue->sync([&] {
            m_privateContext->performAndWait([&] {
                auto const* info = entry ? &*entry : nullptr;
                derived = isAssetID ? databaseKeyFromLibraryManagerInfo(info, url) : QXJLibraryPlist::pageProgressionFromPlistEntry(info);
            });
        });
        if (derived && !derived->empty())
            return derived;
    }
    std::optional<std::string> answer;
    performBackgroundTaskAndWait([&](std::shared_ptr<OsManagedObjectContext> const& backgroundContext) {
        auto result = bookInfoForURL(url, backgroundContext, needsCoordination);
        if (!result || !*result)
            return;
        auto& book = **result;
        auto optional = [](std::optional<std::string> value) { return value; };
        if (key == PLHelperStringMetadataAssetIDKey)
            answer = book.databaseKey();
        else if (key == PLHelperStringMetadataAuthorKey)
            answer = book.bookAuthor();
        else if (key == PLHelperStringMetadataTitleKey)
            answer = book.bookTitle();
        else if (key == PLHelperStringMetadataGenreKey)
            answer = optional(book.optionalStringForKey("genre"));
        else if (key == PLHelperStringMetadataLanguageKey)
            answer = optional(book.optionalStringForKey("bookLanguage"));
        else if (key == PLHelperStringMetadataDefaultCollectionNameKey)
            answer = "Folira";
        else if (key == PLHelperStringMetadataCoverArtEffectKey)
            answer = PLHelperStringMetadataCoverArtEffectEdgeBookCreaseValue;
        else if (key == PLHelperStringMetadataBookIdUrlIdentifierKey)
            answer = optional(book.optionalStringForKey("bookEpubId"));
        else if (key == PLHelperStringMetadataPageProgressionKey)
            answer = optional(book.optionalStringForKey("pageProgressionDirection"));
        else if (key == PLHelperStringMetadataCoverWritingModeKey)
            answer = optional(book.optionalStringForKey("coverWritingModeString"));
        else if (key == PLHelperStringMetadataCoverArtEffectEdgeKey)
            answer = book.stringForKey("readingDirection") == "rtl" ? PLHelperStringMetadataCoverArtEffectEdgeRightValue
                                                                   : PLHelperStringMetadataCoverArtEffectEdgeLeftValue;
    });
    return answer;
}

void PLEpubInfoSource::setMetadata(std::string const& value, std::string const& key, OsURL const& url)
{
    if (key != PLHelperStringMetadataTitleKey)
        return;
    performBackgroundTaskAndWait([&](std::shared_ptr<OsManagedObjectContext> const& backgroundContext) {
        auto result = bookInfoForURL(url, backgroundContext, true);
        if (!result || !*result)
            return;
        auto& book = **result;
        if (book.bookTitle() != value)
            book.setBookTitle(value);
        if (backgroundContext->hasChanges())
            (void)backgroundContext->save();
    });
}

int32_t PLEpubInfoSource::parseBook(std::shared_ptr<PLBookInfo> const& book)
{
    if (!book)
        return 0;
    auto ownContext = book->managedObjectContext();
    if (ownContext && ownContext != m_privateContext && book->objectID().isTemporaryID() && ownContext->hasChanges())
        ownContext->performAndWait([&] { (void)ownContext->save(); });
    int32_t code = 0;
    m_privateContext->performAndWait([&] {
        auto object = std::dynamic_pointer_cast<PLBookInfo>(m_privateContext->objectWithID(book->objectID()));
        if (object) {
            if (auto parser = RDBookParser::parserForBook(object))
                code = parser->parse(false);
            // A parse that failed part-way leaves nothing in the store: the
            // record keeps its previous state and is parsed again next time.
            if (code != 0 && code != -999)
                m_privateContext->rollback();
        }
        if (ownContext != m_privateContext) {
            saveLoggingErrors(m_privateContext);
            m_privateContext->reset();
        }
    });
    return code;
}

void PLEpubInfoSource::updateCachedURLFromTo(OsURL const& oldURL, OsURL const& newURL)
{
    m_privateContext->performAndWait([&] {
        auto book = existingBookInfoForURL(oldURL, m_privateContext);
        if (book && book->bookBundlePath() != newURL.path()) {
            book->setBookBundlePath(newURL.path());
            (void)m_privateContext->save();
        }
    });
}

void PLEpubInfoSource::resetBookInfo(std::shared_ptr<PLBookInfo> const& book)
{
    if (!book)
        return;
    book->resetAsNewlyDownloaded();
    m_privateContext->deleteObject(book);
    saveLoggingErrors(m_privateContext);
    m_privateContext->reset();
}

void PLEpubInfoSource::resetBookForURL(OsURL const& url)
{
    m_privateContext->performAndWait([&] { resetBookInfo(existingBookInfoForURL(url, m_privateContext)); });
}

void PLEpubInfoSource::resetBookForDatabaseKey(std::string const& key)
{
    m_privateContext->performAndWait([&] { resetBookInfo(existingBookInfoForDatabaseKey(key, m_privateContext)); });
}
