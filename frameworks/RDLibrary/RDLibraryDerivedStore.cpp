#include "RDLibraryDerivedStore.h"

#include "OsDeviceFolder.h"
#include "OsStoreDatabase.h"

#include <filesystem>

namespace RDLibraryDerivedStoreDetail {
constexpr char const* schema = "CREATE TABLE IF NOT EXISTS derived(key TEXT PRIMARY KEY NOT NULL, isNew INTEGER, readingProgress REAL,"
                               " highWaterMark REAL, seriesNextFlag INTEGER, epubID TEXT, isFinished INTEGER, dateFinished REAL,"
                               " sortAuthor TEXT, isTrackedAsRecent INTEGER, author TEXT, title TEXT, genre TEXT, language TEXT,"
                               " pageProgressionDirection TEXT, coverWritingMode TEXT, pageCount INTEGER)";

// Columns that stores written by older versions lack, added when they open.
constexpr std::pair<char const*, char const*> addedColumns[] = {
    { "isTrackedAsRecent", "INTEGER" },
    { "author", "TEXT" },
    { "title", "TEXT" },
    { "genre", "TEXT" },
    { "language", "TEXT" },
    { "pageProgressionDirection", "TEXT" },
    { "coverWritingMode", "TEXT" },
    { "pageCount", "INTEGER" },
};
constexpr std::optional<std::string> RDLibraryAssetDerivedAttributes::*metadataColumns[] = {
    &RDLibraryAssetDerivedAttributes::author,
    &RDLibraryAssetDerivedAttributes::title,
    &RDLibraryAssetDerivedAttributes::genre,
    &RDLibraryAssetDerivedAttributes::language,
    &RDLibraryAssetDerivedAttributes::pageProgressionDirection,
    &RDLibraryAssetDerivedAttributes::coverWritingMode,
};

template<class T> OsValue optionalValue(std::optional<T> const& value)
{
    return value ? OsValue(*value) : OsValue();
}
}

OsResult<std::unique_ptr<RDLibraryDerivedStore>> RDLibraryDerivedStore::open(std::string const& path)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    auto database = OsStoreDatabase::open(path, {});
    if (!database)
        return database.error();
    if (auto created = (*database)->execute(RDLibraryDerivedStoreDetail::schema); !created)
        return created.error();
    for (auto const& [column, type] : RDLibraryDerivedStoreDetail::addedColumns) {
        if ((*database)->prepare(std::string("SELECT ") + column + " FROM derived LIMIT 0"))
            continue;
        if (auto added = (*database)->execute(std::string("ALTER TABLE derived ADD COLUMN ") + column + " " + type); !added)
            return added.error();
    }
    auto store = std::unique_ptr<RDLibraryDerivedStore>(new RDLibraryDerivedStore);
    store->m_database = std::move(*database);
    store->m_path = path;
    return store;
}

RDLibraryDerivedStore::~RDLibraryDerivedStore() = default;

std::map<std::string, RDLibraryAssetDerivedAttributes> RDLibraryDerivedStore::load()
{
    std::map<std::string, RDLibraryAssetDerivedAttributes> rows;
    std::lock_guard lock(m_lock);
    auto statement = m_database->prepare(
        "SELECT key, isNew, readingProgress, highWaterMark, seriesNextFlag, epubID, isFinished, dateFinished, sortAuthor, isTrackedAsRecent,"
        " author, title, genre, language, pageProgressionDirection, coverWritingMode, pageCount FROM derived");
    if (!statement)
        return rows;
    auto* query = *statement;
    while (true) {
        auto row = query->step();
        if (!row || !*row)
            break;
        RDLibraryAssetDerivedAttributes attributes;
        if (!query->isNull(1))
            attributes.isNew = query->integer(1) != 0;
        if (!query->isNull(2))
            attributes.readingProgress = query->real(2);
        if (!query->isNull(3))
            attributes.bookHighWaterMarkProgress = query->real(3);
        if (!query->isNull(4))
            attributes.seriesNextFlag = query->integer(4) != 0;
        if (!query->isNull(5))
            attributes.epubID = query->text(5);
        if (!query->isNull(6))
            attributes.isFinished = query->integer(6) != 0;
        if (!query->isNull(7))
            attributes.dateFinished = OsDate { query->real(7) };
        if (!query->isNull(8))
            attributes.sortAuthor = query->text(8);
        if (!query->isNull(9))
            attributes.isTrackedAsRecent = query->integer(9) != 0;
        int column = 10;
        for (auto field : RDLibraryDerivedStoreDetail::metadataColumns) {
            if (!query->isNull(column))
                attributes.*field = query->text(column);
            ++column;
        }
        if (!query->isNull(column))
            attributes.pageCount = query->integer(column);
        rows[query->text(0)] = std::move(attributes);
    }
    query->reset();
    return rows;
}

OsStatus RDLibraryDerivedStore::write(std::vector<std::pair<std::string, RDLibraryAssetDerivedAttributes>> const& rows)
{
    using RDLibraryDerivedStoreDetail::optionalValue;
    if (rows.empty())
        return {};
    std::lock_guard lock(m_lock);
    if (auto began = m_database->begin(true); !began)
        return began;
    for (auto const& [key, attributes] : rows) {
        auto statement = m_database->prepare("INSERT OR REPLACE INTO derived(key, isNew, readingProgress, highWaterMark, seriesNextFlag, epubID,"
                                             " isFinished, dateFinished, sortAuthor, isTrackedAsRecent, author, title, genre, language, pageProgressionDirection,"
                                             " coverWritingMode, pageCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        if (!statement) {
            m_database->rollback();
            return statement.error();
        }
        auto* insert = *statement;
        insert->bind(1, OsValue(key));
        insert->bind(2, optionalValue(attributes.isNew));
        insert->bind(3, optionalValue(attributes.readingProgress));
        insert->bind(4, optionalValue(attributes.bookHighWaterMarkProgress));
        insert->bind(5, optionalValue(attributes.seriesNextFlag));
        insert->bind(6, optionalValue(attributes.epubID));
        insert->bind(7, optionalValue(attributes.isFinished));
        insert->bind(8, attributes.dateFinished ? OsValue(attributes.dateFinished->secondsSinceReferenceDate) : OsValue());
        insert->bind(9, optionalValue(attributes.sortAuthor));
        insert->bind(10, optionalValue(attributes.isTrackedAsRecent));
        int column = 11;
        for (auto field : RDLibraryDerivedStoreDetail::metadataColumns)
            insert->bind(column++, optionalValue(attributes.*field));
        insert->bind(column, optionalValue(attributes.pageCount));
        if (auto ran = insert->run(); !ran) {
            m_database->rollback();
            return ran;
        }
    }
    return m_database->commit();
}
