#include "OsPersistentStore.h"

#include "OsDeviceFolder.h"
#include "OsEntityDescription.h"
#include "OsLog.h"
#include "OsManagedObjectModel.h"
#include "OsPersistentStorePrivate.h"
#include "OsPropertyList.h"
#include "OsStoreError.h"
#include "OsUUID.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <set>
#include <sys/stat.h>

namespace OsPersistentStoreDetail {

OsLog const& log()
{
    static OsLog const instance("com.kestrane.Folira", "Store");
    return instance;
}

std::string const metadataTable = "__metadata";

std::string quote(std::string const& name)
{
    return OsStoreDatabase::quote(name);
}

char const* columnType(OsAttributeType type)
{
    switch (type) {
    case OsAttributeType::Integer16:
    case OsAttributeType::Integer32:
    case OsAttributeType::Integer64:
    case OsAttributeType::Boolean: return "INTEGER";
    case OsAttributeType::Double:
    case OsAttributeType::Date: return "REAL";
    case OsAttributeType::String: return "TEXT";
    case OsAttributeType::BinaryData:
    case OsAttributeType::Transformable: return "BLOB";
    }
    return "BLOB";
}

struct DesiredTable {
    std::vector<std::pair<std::string, std::string>> columns;      // name, type (without _pk/_opt)
    std::vector<std::pair<std::string, std::string>> indexes;      // name, CREATE statement
    bool joinTable { false };
};

std::map<std::string, DesiredTable> desiredSchema(OsManagedObjectModel const& model)
{
    std::map<std::string, DesiredTable> tables;
    for (auto const& entity : model.entities()) {
        auto& table = tables[entity->name()];
        std::string q = quote(entity->name());
        for (auto const& attribute : entity->attributes()) {
            table.columns.emplace_back(attribute.name(), columnType(attribute.attributeType()));
            if (attribute.isIndexed()) {
                std::string index = "__i_" + entity->name() + "_" + attribute.name();
                table.indexes.emplace_back(index, "CREATE INDEX IF NOT EXISTS " + quote(index) + " ON " + q + " (" + quote(attribute.name()) + ")");
            }
        }
        for (auto const& relationship : entity->relationships()) {
            if (relationship.storage() == OsRelationshipStorage::Column) {
                table.columns.emplace_back(relationship.name(), "INTEGER");
                std::string index = "__i_" + entity->name() + "_" + relationship.name();
                table.indexes.emplace_back(index, "CREATE INDEX IF NOT EXISTS " + quote(index) + " ON " + q + " (" + quote(relationship.name()) + ")");
            } else if (relationship.storage() == OsRelationshipStorage::JoinTable) {
                auto& join = tables[relationship.joinTableName()];
                join.joinTable = true;
                join.columns = { { "source", "INTEGER" }, { "target", "INTEGER" }, { "position", "INTEGER" } };
                std::string jq = quote(relationship.joinTableName());
                std::string source = "__js" + relationship.joinTableName();
                std::string target = "__jt" + relationship.joinTableName();
                join.indexes.emplace_back(source, "CREATE INDEX IF NOT EXISTS " + quote(source) + " ON " + jq + " (\"source\", \"position\")");
                join.indexes.emplace_back(target, "CREATE INDEX IF NOT EXISTS " + quote(target) + " ON " + jq + " (\"target\")");
            }
        }
        int n = 0;
        for (auto const& constraint : entity->uniquenessConstraints()) {
            std::string index = "__u_" + entity->name() + "_" + std::to_string(n++);
            std::string columns;
            for (auto const& name : constraint)
                columns += (columns.empty() ? "" : ", ") + quote(name);
            table.indexes.emplace_back(index, "CREATE UNIQUE INDEX IF NOT EXISTS " + quote(index) + " ON " + q + " (" + columns + ")");
        }
    }
    return tables;
}

std::string createTableSQL(std::string const& name, DesiredTable const& table)
{
    std::string sql = "CREATE TABLE " + quote(name) + " (";
    if (table.joinTable) {
        sql += "\"source\" INTEGER NOT NULL, \"target\" INTEGER NOT NULL, \"position\" INTEGER NOT NULL DEFAULT 0";
    } else {
        sql += "\"_pk\" INTEGER PRIMARY KEY AUTOINCREMENT, \"_opt\" INTEGER NOT NULL DEFAULT 1";
        for (auto const& column : table.columns)
            sql += ", " + quote(column.first) + " " + column.second;
    }
    return sql + ")";
}

bool boolOption(OsDictionary const& options, char const* key)
{
    auto value = options.find(key);
    return value && value->boolValue();
}

// The value of a pragma the caller may set, in a form safe to write into
// the statement, or nothing.
std::optional<std::string> pragmaValue(std::string const& name, OsValue const& value)
{
    auto word = [&](std::vector<std::string> const& words) -> std::optional<std::string> {
        std::string text = value.isString() ? value.stringValue() : value.isNumber() ? std::to_string(value.integerValue()) : std::string();
        for (auto& c : text)
            c = char(toupper(static_cast<unsigned char>(c)));
        for (auto const& w : words) {
            if (text == w)
                return w;
        }
        return std::nullopt;
    };
    if (name == "synchronous")
        return word({ "0", "1", "2", "3", "OFF", "NORMAL", "FULL", "EXTRA" });
    if (name == "temp_store")
        return word({ "0", "1", "2", "DEFAULT", "FILE", "MEMORY" });
    if (name == "secure_delete")
        return word({ "0", "1", "ON", "OFF", "FAST" });
    if (name == "cache_size") {
        if (value.isNumber())
            return std::to_string(value.integerValue());
        if (value.isString()) {
            char* end = nullptr;
            std::string text = value.stringValue();
            errno = 0;
            long long n = strtoll(text.c_str(), &end, 10);
            if (!text.empty() && end && *end == 0 && errno == 0)
                return std::to_string(n);
        }
    }
    return std::nullopt;
}

OsError notAStore(std::string const& path)
{
    OsDictionary info;
    info.set(OsFilePathErrorKey, path);
    return OsStoreMakeError(OsStoreError::IncompatibleStore, "the file is a database but not a store of this kind", std::move(info));
}

std::string storePath(OsURL const& url)
{
    if (url.isFileURL())
        return url.filePath();
    return {};
}

OsResult<std::unique_ptr<OsStoreDatabase>> openFile(std::string const& type, OsURL const& url, bool readOnly, bool create)
{
    if (type == OsInMemoryStoreType)
        return OsStoreDatabase::open({}, { false, true, true });
    if (type != OsSQLiteStoreType)
        return OsStoreMakeError(OsStoreError::UnsupportedStoreType, "unsupported store type " + type);
    auto path = storePath(url);
    if (path.empty())
        return OsStoreMakeError(OsStoreError::StoreOpenFailed, "a store file needs a file URL: " + url.absoluteString());
    return OsStoreDatabase::open(path, { readOnly, false, create });
}

// First touch of the file: a file that is not a database (or is damaged in
// its header) fails here, and is left as it is.
OsResult<bool> probe(OsStoreDatabase& database)
{
    auto tables = database.tableNames();
    if (!tables) {
        auto error = tables.error();
        if (error.is(OsStoreErrorDomain, int64_t(OsStoreError::StoreCorrupt)))
            log().error("store file {} is not a readable database: {}", database.path(), error.description());
        return error;
    }
    return tables->empty();
}

} // namespace OsPersistentStoreDetail

// ---- The public object ------------------------------------------------------------

OsPersistentStore::OsPersistentStore()
    : m_impl(std::make_unique<Impl>())
{
}

OsPersistentStore::~OsPersistentStore() = default;

std::string const& OsPersistentStore::identifier() const { return m_impl->identifier; }
std::string const& OsPersistentStore::type() const { return m_impl->type; }
OsURL const& OsPersistentStore::URL() const { return m_impl->url; }
OsDictionary const& OsPersistentStore::options() const { return m_impl->options; }
bool OsPersistentStore::isReadOnly() const { return m_impl->readOnly; }
std::string const& OsPersistentStore::configurationName() const { return m_impl->configuration; }

std::shared_ptr<OsPersistentStoreCoordinator> OsPersistentStore::persistentStoreCoordinator() const
{
    return m_impl->coordinator.lock();
}

// ---- Opening ----------------------------------------------------------------------

OsResult<std::shared_ptr<OsPersistentStore>> OsPersistentStore::Impl::open(std::shared_ptr<OsManagedObjectModel const> model,
    std::string const& type, OsURL const& url, OsDictionary const& options, std::string const& configuration)
{
    using namespace OsPersistentStoreDetail;
    bool readOnly = boolOption(options, OsReadOnlyPersistentStoreOption) && type == OsSQLiteStoreType;
    if (type == OsSQLiteStoreType && !readOnly) {
        auto path = storePath(url);
        if (!path.empty()) {
            auto slash = path.rfind('/');
            if (slash != std::string::npos && slash > 0) {
                if (auto status = OsDeviceFolder::ensureFolder(path.substr(0, slash)); !status)
                    return status.error();
            }
        }
    }
    auto database = TRY(openFile(type, url, readOnly, true));
    auto store = OsPersistentStoreInternals::make();
    auto& impl = store->impl();
    impl.type = type;
    impl.url = url;
    impl.options = options;
    impl.readOnly = readOnly;
    impl.configuration = configuration;
    impl.model = std::move(model);
    impl.database = std::move(database);

    if (auto timeout = options.find(OsPersistentStoreTimeoutOption); timeout && timeout->isNumber())
        sqlite3_busy_timeout(impl.database->handle(), int(std::max(0.0, timeout->realValue()) * 1000));
    bool isNew = TRY(probe(*impl.database));
    // Nothing is changed in a file that is not ours (not even its journal mode).
    if (!isNew && !TRY(impl.database->tableExists(metadataTable)))
        return notAStore(impl.database->path());
    if (type == OsSQLiteStoreType && !readOnly) {
        auto mode = TRY(impl.database->prepare("PRAGMA journal_mode = WAL"));
        TRY(mode->run());
    }
    if (auto pragmas = options.find(OsSQLitePragmasOption); pragmas && pragmas->isDictionary()) {
        for (auto const& [name, value] : pragmas->dictionaryValue()) {
            auto safe = pragmaValue(name, value);
            if (!safe) {
                log().error("store option ignores pragma {} (not one a store may set, or a value of the wrong kind)", OsPublic(name));
                continue;
            }
            TRY(impl.database->execute("PRAGMA " + name + " = " + *safe));
        }
    }
    bool allowMigration = boolOption(options, OsMigratePersistentStoresAutomaticallyOption) && boolOption(options, OsInferMappingModelAutomaticallyOption);
    TRY(impl.prepareSchema(isNew, allowMigration));
    impl.identifier = impl.metadata[OsStoreUUIDKey].stringValue();
    impl.sharedIdentifier = std::make_shared<std::string const>(impl.identifier);
    return store;
}

OsStatus OsPersistentStore::Impl::prepareSchema(bool isNew, bool allowMigration)
{
    using namespace OsPersistentStoreDetail;
    if (isNew) {
        if (readOnly)
            return OsStoreMakeError(OsStoreError::StoreOpenFailed, "a read-only store file is empty");
        TRY(database->begin(true));
        auto created = createSchema();
        if (!created) {
            database->rollback();
            return created.error();
        }
        metadata = OsDictionary();
        metadata.set(OsStoreTypeKey, type);
        metadata.set(OsStoreUUIDKey, OsUUID::random().uuidString());
        metadata.set(OsStoreModelVersionHashesKey, model->entityVersionHashesByName());
        metadata.set(OsStoreModelVersionIdentifierKey, model->versionIdentifier());
        auto written = writeMetadataRow(metadata);
        if (!written) {
            database->rollback();
            return written.error();
        }
        return database->commit();
    }
    if (!TRY(database->tableExists(metadataTable)))
        return notAStore(database->path());
    auto statement = TRY(database->prepare("SELECT \"plist\" FROM " + quote(metadataTable) + " LIMIT 1"));
    if (!TRY(statement->step()))
        return notAStore(database->path());
    auto parsed = OsPropertyListParse(statement->blob(0));
    statement->reset();
    if (!parsed || !parsed->isDictionary())
        return OsStoreMakeError(OsStoreError::StoreCorrupt, "the store metadata cannot be read");
    metadata = parsed->dictionaryValue();
    if (metadata[OsStoreUUIDKey].stringValue().empty())
        return OsStoreMakeError(OsStoreError::StoreCorrupt, "the store metadata has no store identifier");
    if (metadata[OsStoreModelVersionHashesKey] == OsValue(model->entityVersionHashesByName()))
        return {};
    if (!allowMigration || readOnly) {
        return OsStoreMakeError(OsStoreError::IncompatibleVersion,
            "the store was written with another version of the model and migration is not allowed");
    }
    TRY(database->begin(true));
    auto migrated = migrateSchema();
    if (!migrated) {
        database->rollback();
        log().error("store migration failed: {}", migrated.error().description());
        return migrated.error();
    }
    OsDictionary updated = metadata;
    updated.set(OsStoreModelVersionHashesKey, model->entityVersionHashesByName());
    updated.set(OsStoreModelVersionIdentifierKey, model->versionIdentifier());
    auto written = writeMetadataRow(updated);
    if (!written) {
        database->rollback();
        return written.error();
    }
    TRY(database->commit());
    log().notice("store migrated to model version \"{}\"", model->versionIdentifier());
    metadata = std::move(updated);
    return {};
}

OsStatus OsPersistentStore::Impl::createSchema()
{
    using namespace OsPersistentStoreDetail;
    TRY(database->execute("CREATE TABLE IF NOT EXISTS " + quote(metadataTable) + " (\"id\" INTEGER PRIMARY KEY CHECK (\"id\" = 1), \"plist\" BLOB NOT NULL)"));
    for (auto const& [name, table] : desiredSchema(*model)) {
        TRY(database->execute(createTableSQL(name, table)));
        for (auto const& index : table.indexes)
            TRY(database->execute(index.second));
    }
    return {};
}

OsStatus OsPersistentStore::Impl::migrateSchema()
{
    using namespace OsPersistentStoreDetail;
    auto desired = desiredSchema(*model);
    auto existing = TRY(database->tableNames());
    std::set<std::string> existingSet(existing.begin(), existing.end());
    // Tables the model does not name (a removed entity or relationship, or
    // another program's own table in the same file) are kept as they are:
    // their rows may still matter to whoever wrote them, and a later model
    // that names them again finds them.
    for (auto const& name : existing) {
        if (name != metadataTable && !desired.count(name))
            log().notice("store migration keeps table {}, which the model does not name", OsPublic(name));
    }
    // Columns added to tables that already hold rows: only these are filled
    // with their attribute's default.
    std::map<std::string, std::set<std::string>> addedColumns;
    for (auto const& [name, table] : desired) {
        if (!existingSet.count(name)) {
            TRY(database->execute(createTableSQL(name, table)));
            continue;
        }
        // Our indexes go first: a column cannot be dropped while indexed.
        for (auto const& index : TRY(database->indexNames(name))) {
            if (index.rfind("__", 0) == 0)
                TRY(database->execute("DROP INDEX " + quote(index)));
        }
        auto columns = TRY(database->tableColumns(name));
        std::map<std::string, std::string> have;
        for (auto const& column : columns)
            have[column.name] = column.type;
        std::set<std::string> wanted;
        for (auto const& [column, kind] : table.columns) {
            wanted.insert(column);
            auto found = have.find(column);
            if (found == have.end()) {
                TRY(database->execute("ALTER TABLE " + quote(name) + " ADD COLUMN " + quote(column) + " " + kind));
                addedColumns[name].insert(column);
                continue;
            }
            std::string current = found->second;
            for (auto& c : current)
                c = char(toupper(static_cast<unsigned char>(c)));
            if (current != kind) {
                return OsStoreMakeError(OsStoreError::MigrationFailed,
                    "cannot migrate " + name + "." + column + " from " + found->second + " to " + kind);
            }
        }
        for (auto const& column : columns) {
            if (column.name == "_pk" || column.name == "_opt" || wanted.count(column.name))
                continue;
            if (table.joinTable)
                continue;
            TRY(database->execute("ALTER TABLE " + quote(name) + " DROP COLUMN " + quote(column.name)));
        }
    }
    // New attributes take their default value in existing rows. A nil in an
    // attribute that existed before was stored on purpose and stays, unless
    // the attribute is now mandatory (then nil is no longer a value it can
    // hold). A mandatory attribute without default cannot take rows that
    // have no value for it.
    for (auto const& entity : model->entities()) {
        std::string q = quote(entity->name());
        auto added = addedColumns.find(entity->name());
        for (auto const& attribute : entity->attributes()) {
            bool isAdded = added != addedColumns.end() && added->second.count(attribute.name());
            if (!attribute.defaultValue().isNull() && (isAdded || !attribute.isOptional())) {
                auto encoded = TRY(encode(attribute.defaultValue(), attribute));
                auto statement = TRY(database->prepare("UPDATE " + q + " SET " + quote(attribute.name()) + " = ? WHERE " + quote(attribute.name()) + " IS NULL"));
                statement->bind(1, encoded);
                TRY(statement->run());
            } else if (!attribute.isOptional()) {
                auto statement = TRY(database->prepare("SELECT 1 FROM " + q + " WHERE " + quote(attribute.name()) + " IS NULL LIMIT 1"));
                bool missing = TRY(statement->step());
                statement->reset();
                if (missing) {
                    return OsStoreMakeError(OsStoreError::MigrationFailed,
                        "mandatory attribute " + entity->name() + "." + attribute.name() + " has no value in existing rows and no default");
                }
            }
        }
    }
    for (auto const& [name, table] : desired) {
        for (auto const& index : table.indexes) {
            auto created = database->execute(index.second);
            if (!created) {
                return OsStoreMakeError(OsStoreError::MigrationFailed, "cannot create index " + index.first + ": " + created.error().localizedDescription());
            }
        }
    }
    entitySQL.clear();
    return {};
}

OsStatus OsPersistentStore::Impl::writeMetadataRow(OsDictionary const& values)
{
    using namespace OsPersistentStoreDetail;
    auto data = OsPropertyListSerialize(OsValue(values), OsPropertyListFormat::Binary);
    if (!data)
        return OsStoreMakeError(OsStoreError::ValidationInvalidValue, "store metadata is not a property list: " + data.error().localizedDescription());
    auto statement = TRY(database->prepare("INSERT OR REPLACE INTO " + quote(metadataTable) + " (\"id\", \"plist\") VALUES (1, ?)"));
    statement->bind(1, OsValue(std::move(*data)));
    return statement->run();
}

OsResult<OsDictionary> OsPersistentStore::Impl::readMetadata(std::string const& type, OsURL const& url)
{
    using namespace OsPersistentStoreDetail;
    if (type == OsSQLiteStoreType) {
        auto path = storePath(url);
        struct stat info;
        if (path.empty() || ::stat(path.c_str(), &info) != 0) {
            OsDictionary userInfo;
            userInfo.set(OsFilePathErrorKey, path);
            userInfo.set(OsLocalizedDescriptionKey, "no store file at " + path);
            return OsError(OsPlatformErrorDomain, int64_t(OsPlatformError::NotFound), std::move(userInfo));
        }
    }
    auto database = TRY(openFile(type, url, true, false));
    bool empty = TRY(probe(*database));
    if (empty || !TRY(database->tableExists(metadataTable)))
        return notAStore(database->path());
    auto statement = TRY(database->prepare("SELECT \"plist\" FROM " + quote(metadataTable) + " LIMIT 1"));
    if (!TRY(statement->step()))
        return notAStore(database->path());
    auto parsed = OsPropertyListParse(statement->blob(0));
    statement->reset();
    if (!parsed || !parsed->isDictionary())
        return OsStoreMakeError(OsStoreError::StoreCorrupt, "the store metadata cannot be read");
    return parsed->dictionaryValue();
}

OsStatus OsPersistentStore::Impl::writeMetadata(OsDictionary const& values, std::string const& type, OsURL const& url)
{
    using namespace OsPersistentStoreDetail;
    TRY(readMetadata(type, url));
    auto database = TRY(openFile(type, url, false, false));
    TRY(database->begin(true));
    Impl impl;
    impl.database = std::move(database);
    auto written = impl.writeMetadataRow(values);
    if (!written) {
        impl.database->rollback();
        return written.error();
    }
    return impl.database->commit();
}

// ---- Values -----------------------------------------------------------------------

OsValue OsPersistentStore::Impl::decode(OsStoreDatabase::Statement const& statement, int column, OsAttributeDescription const& attribute) const
{
    if (statement.isNull(column))
        return {};
    switch (attribute.attributeType()) {
    case OsAttributeType::Integer16:
    case OsAttributeType::Integer32:
    case OsAttributeType::Integer64: {
        auto value = statement.value(column);
        if (value.isReal())
            return OsValue(int64_t(std::trunc(value.realValue())));
        if (value.isInteger())
            return value;
        return OsValue(int64_t(statement.integer(column)));
    }
    case OsAttributeType::Boolean: return OsValue(statement.integer(column) != 0);
    case OsAttributeType::Double: return OsValue(statement.real(column));
    case OsAttributeType::Date: return OsValue(OsDate { statement.real(column) });
    case OsAttributeType::String: return OsValue(statement.text(column));
    case OsAttributeType::BinaryData: return OsValue(statement.blob(column));
    case OsAttributeType::Transformable: {
        auto parsed = OsPropertyListParse(statement.blob(column));
        if (!parsed) {
            OsPersistentStoreDetail::log().error("stored value of {} cannot be read: {}", OsPublic(attribute.name()), parsed.error().description());
            return {};
        }
        return std::move(*parsed);
    }
    }
    return {};
}

OsStatus OsPersistentStore::Impl::bindValue(OsStoreDatabase::Statement& statement, int position, OsValue const& value,
    OsAttributeDescription const& attribute) const
{
    if (attribute.attributeType() == OsAttributeType::Transformable && !value.isNull()) {
        statement.bind(position, TRY(encode(value, attribute)));
        return {};
    }
    statement.bind(position, value, false);
    return {};
}

OsResult<OsValue> OsPersistentStore::Impl::encode(OsValue const& value, OsAttributeDescription const& attribute) const
{
    if (value.isNull())
        return OsValue();
    if (attribute.attributeType() == OsAttributeType::Transformable) {
        auto data = OsPropertyListSerialize(value, OsPropertyListFormat::Binary);
        if (!data) {
            OsDictionary info;
            info.set(OsStoreErrorKeyKey, attribute.name());
            return OsStoreMakeError(OsStoreError::ValidationInvalidValue,
                "value of " + attribute.name() + " is not a property list: " + data.error().localizedDescription(), std::move(info));
        }
        return OsValue(std::move(*data));
    }
    return value;
}

// ---- Reading ----------------------------------------------------------------------

OsPersistentStore::Impl::EntitySQL const& OsPersistentStore::Impl::sqlFor(OsEntityDescription const& entity)
{
    using namespace OsPersistentStoreDetail;
    auto found = entitySQL.find(&entity);
    if (found != entitySQL.end())
        return found->second;
    EntitySQL sql;
    sql.table = quote(entity.name());
    std::vector<std::string> columns;
    for (auto const& attribute : entity.attributes())
        columns.push_back(quote(attribute.name()));
    for (auto const& relationship : entity.relationships()) {
        if (relationship.storage() == OsRelationshipStorage::Column) {
            sql.columnRelationships.push_back(relationship.index());
            columns.push_back(quote(relationship.name()));
        }
    }
    sql.selectColumns = "t0.\"_pk\", t0.\"_opt\"";
    std::string insertColumns = "\"_pk\", \"_opt\"";
    std::string placeholders = "?, ?";
    std::string assignments = "\"_opt\" = ?";
    for (auto const& column : columns) {
        sql.selectColumns += ", t0." + column;
        insertColumns += ", " + column;
        placeholders += ", ?";
        assignments += ", " + column + " = ?";
    }
    sql.insert = "INSERT INTO " + sql.table + " (" + insertColumns + ") VALUES (" + placeholders + ")";
    sql.updateChecked = "UPDATE " + sql.table + " SET " + assignments + " WHERE \"_pk\" = ? AND \"_opt\" = ?";
    sql.updateUnchecked = "UPDATE " + sql.table + " SET " + assignments + " WHERE \"_pk\" = ?";
    sql.deleteChecked = "DELETE FROM " + sql.table + " WHERE \"_pk\" = ? AND \"_opt\" = ?";
    sql.deleteUnchecked = "DELETE FROM " + sql.table + " WHERE \"_pk\" = ?";
    sql.selectByKey = "SELECT " + sql.selectColumns + " FROM " + sql.table + " t0 WHERE t0.\"_pk\" = ?";
    return entitySQL.emplace(&entity, std::move(sql)).first->second;
}

OsResult<std::shared_ptr<OsStoreRow const>> OsPersistentStore::Impl::readRow(OsStoreDatabase::Statement& statement,
    OsEntityDescription const& entity, EntitySQL const& sql)
{
    auto row = std::make_shared<OsStoreRow>();
    row->primaryKey = statement.integer(0);
    row->version = statement.integer(1);
    auto const& attributes = entity.attributes();
    row->attributes.reserve(attributes.size());
    int column = 2;
    for (auto const& attribute : attributes)
        row->attributes.push_back(decode(statement, column++, attribute));
    row->toOne.assign(entity.relationships().size(), 0);
    for (int index : sql.columnRelationships) {
        row->toOne[size_t(index)] = statement.isNull(column) ? 0 : statement.integer(column);
        ++column;
    }
    return std::shared_ptr<OsStoreRow const>(std::move(row));
}

namespace OsPersistentStoreDetail {

std::string queryTail(OsStoreQuery const& query, bool withOrder, int64_t limit, int64_t offset)
{
    std::string sql = query.joins;
    if (!query.where.empty())
        sql += " WHERE " + query.where;
    if (withOrder)
        sql += " ORDER BY " + query.orderBy;
    if (limit > 0)
        sql += " LIMIT " + std::to_string(limit);
    else if (offset > 0)
        sql += " LIMIT -1";
    if (offset > 0)
        sql += " OFFSET " + std::to_string(offset);
    return sql;
}

void bindAll(OsStoreDatabase::Statement& statement, std::vector<OsValue> const& bindings)
{
    int index = 1;
    for (auto const& value : bindings)
        statement.bind(index++, value);
}

OsError fetchError(OsError error)
{
    if (error.is(OsStoreErrorDomain, int64_t(OsStoreError::SaveFailed)))
        return OsStoreMakeError(OsStoreError::FetchFailed, error.localizedDescription(), error.userInfo());
    return error;
}

// The first column of every row, the statement stepped to its end.
OsResult<std::vector<int64_t>> collectKeys(OsStoreDatabase::Statement& statement)
{
    std::vector<int64_t> keys;
    while (true) {
        auto step = statement.step();
        if (!step)
            return fetchError(step.error());
        if (!*step)
            break;
        keys.push_back(statement.integer(0));
    }
    statement.reset();
    return keys;
}

} // namespace OsPersistentStoreDetail

OsResult<std::vector<std::shared_ptr<OsStoreRow const>>> OsPersistentStore::Impl::fetchRows(OsEntityDescription const& entity,
    OsStoreQuery const& query, int64_t limit, int64_t offset)
{
    using namespace OsPersistentStoreDetail;
    auto const& sql = sqlFor(entity);
    // Limits are numbers the store formats itself; values are bound.
    auto statement = database->prepare("SELECT " + sql.selectColumns + " FROM " + sql.table + " t0" + queryTail(query, true, limit, offset));
    if (!statement)
        return fetchError(statement.error());
    bindAll(**statement, query.bindings);
    std::vector<std::shared_ptr<OsStoreRow const>> rows;
    while (true) {
        auto step = (*statement)->step();
        if (!step)
            return fetchError(step.error());
        if (!*step)
            break;
        rows.push_back(TRY(readRow(**statement, entity, sql)));
    }
    (*statement)->reset();
    return rows;
}

OsResult<std::vector<int64_t>> OsPersistentStore::Impl::fetchKeys(OsEntityDescription const& entity, OsStoreQuery const& query,
    int64_t limit, int64_t offset)
{
    using namespace OsPersistentStoreDetail;
    auto const& sql = sqlFor(entity);
    auto statement = database->prepare("SELECT t0.\"_pk\" FROM " + sql.table + " t0" + queryTail(query, true, limit, offset));
    if (!statement)
        return fetchError(statement.error());
    bindAll(**statement, query.bindings);
    return collectKeys(**statement);
}

OsResult<int64_t> OsPersistentStore::Impl::count(OsEntityDescription const& entity, OsStoreQuery const& query, int64_t limit, int64_t offset)
{
    using namespace OsPersistentStoreDetail;
    auto const& sql = sqlFor(entity);
    std::string text = limit > 0 || offset > 0
        ? "SELECT COUNT(*) FROM (SELECT t0.\"_pk\" FROM " + sql.table + " t0" + queryTail(query, false, limit, offset) + ")"
        : "SELECT COUNT(*) FROM " + sql.table + " t0" + queryTail(query, false, 0, 0);
    auto statement = database->prepare(text);
    if (!statement)
        return fetchError(statement.error());
    bindAll(**statement, query.bindings);
    auto step = (*statement)->step();
    if (!step)
        return fetchError(step.error());
    int64_t result = *step ? (*statement)->integer(0) : 0;
    (*statement)->reset();
    return result;
}

OsResult<std::vector<std::vector<OsValue>>> OsPersistentStore::Impl::fetchValues(OsEntityDescription const& entity,
    OsStoreQuery const& query, std::vector<std::string> const& properties, bool distinct, int64_t limit, int64_t offset)
{
    using namespace OsPersistentStoreDetail;
    auto const& sql = sqlFor(entity);
    std::string columns;
    std::vector<OsAttributeDescription const*> attributes;
    for (auto const& name : properties) {
        auto property = entity.propertyNamed(name);
        if (property.kind == OsEntityDescription::Property::Kind::Attribute) {
            attributes.push_back(&entity.attributes()[property.index]);
        } else if (property.kind == OsEntityDescription::Property::Kind::Relationship
            && entity.relationships()[property.index].storage() == OsRelationshipStorage::Column) {
            attributes.push_back(nullptr);
        } else {
            return OsStoreMakeError(OsStoreError::InvalidRequest, "cannot fetch " + name + " of " + entity.name() + " as a value");
        }
        columns += (columns.empty() ? "t0." : ", t0.") + quote(name);
    }
    std::string text = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + columns + " FROM " + sql.table + " t0" + queryTail(query, true, limit, offset);
    auto statement = database->prepare(text);
    if (!statement)
        return fetchError(statement.error());
    bindAll(**statement, query.bindings);
    std::vector<std::vector<OsValue>> rows;
    while (true) {
        auto step = (*statement)->step();
        if (!step)
            return fetchError(step.error());
        if (!*step)
            break;
        std::vector<OsValue> row;
        for (size_t i = 0; i < attributes.size(); ++i) {
            if (attributes[i])
                row.push_back(decode(**statement, int(i), *attributes[i]));
            else
                row.push_back((*statement)->isNull(int(i)) ? OsValue() : OsValue((*statement)->integer(int(i))));
        }
        rows.push_back(std::move(row));
    }
    (*statement)->reset();
    return rows;
}

OsResult<std::shared_ptr<OsStoreRow const>> OsPersistentStore::Impl::fetchRow(OsEntityDescription const& entity, int64_t primaryKey)
{
    using namespace OsPersistentStoreDetail;
    auto const& sql = sqlFor(entity);
    auto statement = database->prepare(sql.selectByKey);
    if (!statement)
        return fetchError(statement.error());
    (*statement)->bindInteger(1, primaryKey);
    auto step = (*statement)->step();
    if (!step)
        return fetchError(step.error());
    if (!*step)
        return std::shared_ptr<OsStoreRow const>();
    auto row = readRow(**statement, entity, sql);
    (*statement)->reset();
    return row;
}

OsResult<std::vector<int64_t>> OsPersistentStore::Impl::fetchRelationshipKeys(OsRelationshipDescription const& relationship, int64_t primaryKey)
{
    using namespace OsPersistentStoreDetail;
    std::string text;
    switch (relationship.storage()) {
    case OsRelationshipStorage::InverseColumn:
        text = "SELECT \"_pk\" FROM " + quote(relationship.destinationEntity()->name()) + " WHERE "
            + quote(relationship.inverseRelationship()->name()) + " = ? ORDER BY \"_pk\"";
        break;
    case OsRelationshipStorage::JoinTable:
        text = "SELECT \"target\" FROM " + quote(relationship.joinTableName()) + " WHERE \"source\" = ? ORDER BY \"position\", rowid";
        break;
    case OsRelationshipStorage::InverseJoinTable:
        text = "SELECT \"source\" FROM " + quote(relationship.joinTableName()) + " WHERE \"target\" = ? ORDER BY \"source\"";
        break;
    case OsRelationshipStorage::Column:
        return OsStoreMakeError(OsStoreError::InvalidRequest, "not a to-many relationship: " + relationship.name());
    }
    auto statement = database->prepare(text);
    if (!statement)
        return fetchError(statement.error());
    (*statement)->bindInteger(1, primaryKey);
    return collectKeys(**statement);
}

// ---- Writing ----------------------------------------------------------------------

OsStatus OsPersistentStore::Impl::clearReferencesTo(OsEntityDescription const& entity, int64_t primaryKey)
{
    using namespace OsPersistentStoreDetail;
    for (auto const& other : model->entities()) {
        for (auto const& relationship : other->relationships()) {
            if (relationship.destinationEntity() != &entity && relationship.entity() != &entity)
                continue;
            if (relationship.storage() == OsRelationshipStorage::Column && relationship.destinationEntity() == &entity) {
                auto statement = TRY(database->prepare("UPDATE " + quote(other->name()) + " SET " + quote(relationship.name())
                    + " = NULL, \"_opt\" = \"_opt\" + 1 WHERE " + quote(relationship.name()) + " = ?"));
                statement->bindInteger(1, primaryKey);
                TRY(statement->run());
            } else if (relationship.storage() == OsRelationshipStorage::JoinTable) {
                if (relationship.entity() == &entity) {
                    auto statement = TRY(database->prepare("DELETE FROM " + quote(relationship.joinTableName()) + " WHERE \"source\" = ?"));
                    statement->bindInteger(1, primaryKey);
                    TRY(statement->run());
                }
                if (relationship.destinationEntity() == &entity) {
                    auto statement = TRY(database->prepare("DELETE FROM " + quote(relationship.joinTableName()) + " WHERE \"target\" = ?"));
                    statement->bindInteger(1, primaryKey);
                    TRY(statement->run());
                }
            }
        }
    }
    return {};
}

namespace OsPersistentStoreDetail {

// Gives out keys for the inserts of a save, inside its transaction.
class KeyAllocator {
public:
    explicit KeyAllocator(OsStoreDatabase& database) : m_database(database) { }
    OsResult<int64_t> next(OsEntityDescription const& entity)
    {
        auto found = m_next.find(&entity);
        if (found == m_next.end()) {
            int64_t last = 0;
            auto sequence = TRY(m_database.prepare("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            sequence->bind(1, entity.name());
            if (TRY(sequence->step()))
                last = sequence->integer(0);
            sequence->reset();
            auto maximum = TRY(m_database.prepare("SELECT MAX(\"_pk\") FROM " + quote(entity.name())));
            if (TRY(maximum->step()))
                last = std::max(last, maximum->integer(0));
            maximum->reset();
            found = m_next.emplace(&entity, last + 1).first;
        }
        return found->second++;
    }

private:
    OsStoreDatabase& m_database;
    std::unordered_map<OsEntityDescription const*, int64_t> m_next;
};

} // namespace OsPersistentStoreDetail

OsResult<std::vector<OsStoreWriteOutcome>> OsPersistentStore::Impl::save(OsStoreSavePlan&& plan, OsMergePolicy policy)
{
    using namespace OsPersistentStoreDetail;
    if (readOnly)
        return OsStoreMakeError(OsStoreError::ReadOnlyStore, "the store is read-only");
    TRY(database->begin(true));
    std::vector<OsStoreWriteOutcome> outcomes(plan.writes.size());
    OsArray conflicts;
    auto run = [&]() -> OsStatus {
        KeyAllocator keys(*database);
        for (size_t i = 0; i < plan.writes.size(); ++i) {
            if (plan.writes[i].kind == OsStoreWrite::Kind::Insert)
                outcomes[i].primaryKey = TRY(keys.next(*plan.writes[i].entity));
            else
                outcomes[i].primaryKey = plan.writes[i].primaryKey;
        }
        auto resolve = [&](OsStoreReference const& reference) -> int64_t {
            if (reference.insertIndex >= 0)
                return outcomes[size_t(reference.insertIndex)].primaryKey;
            return reference.primaryKey;
        };
        auto uriOf = [&](OsStoreWrite const& write, int64_t key) {
            return std::string(OsManagedObjectIDURIScheme) + "://" + identifier + "/" + write.entity->name() + "/p" + std::to_string(key);
        };
        // Binds "_opt", every attribute and every column relationship from
        // position 1; returns the next position.
        auto bindRow = [&](OsStoreDatabase::Statement& statement, int position, OsStoreWrite const& write, int64_t version,
                           std::vector<OsValue> const& values, std::vector<int64_t> const& toOne) -> OsResult<int> {
            auto const& sql = sqlFor(*write.entity);
            statement.bindInteger(position++, version);
            auto const& attributes = write.entity->attributes();
            for (size_t a = 0; a < attributes.size(); ++a)
                TRY(bindValue(statement, position++, values[a], attributes[a]));
            for (int index : sql.columnRelationships) {
                int64_t key = toOne[size_t(index)];
                if (key)
                    statement.bindInteger(position++, key);
                else
                    statement.bindNull(position++);
            }
            return position;
        };
        auto resolvedToOne = [&](OsStoreWrite const& write) {
            std::vector<int64_t> keysByRelationship(write.entity->relationships().size(), 0);
            for (size_t r = 0; r < write.toOne.size() && r < keysByRelationship.size(); ++r)
                keysByRelationship[r] = resolve(write.toOne[r]);
            return keysByRelationship;
        };
        auto makeRow = [&](int64_t key, int64_t version, std::vector<OsValue> values, std::vector<int64_t> toOne) {
            auto row = std::make_shared<OsStoreRow>();
            row->primaryKey = key;
            row->version = version;
            row->attributes = std::move(values);
            row->toOne = std::move(toOne);
            return std::shared_ptr<OsStoreRow const>(std::move(row));
        };
        std::vector<std::pair<OsEntityDescription const*, int64_t>> deleted;

        // Deletes first, so that a row replaced in the same save frees its
        // unique values.
        for (size_t i = 0; i < plan.writes.size(); ++i) {
            auto const& write = plan.writes[i];
            if (write.kind != OsStoreWrite::Kind::Delete)
                continue;
            auto const& sql = sqlFor(*write.entity);
            outcomes[i].status = OsStoreWriteOutcome::Status::Deleted;
            auto statement = TRY(database->prepare(write.committed ? sql.deleteChecked : sql.deleteUnchecked));
            statement->bindInteger(1, write.primaryKey);
            if (write.committed)
                statement->bindInteger(2, write.committed->version);
            TRY(statement->run());
            if (database->changes() == 0 && write.committed) {
                auto current = TRY(fetchRow(*write.entity, write.primaryKey));
                if (current) {
                    if (policy.type() == OsMergePolicyType::Error) {
                        conflicts.push_back(OsValue(uriOf(write, write.primaryKey)));
                        continue;
                    }
                    auto unchecked = TRY(database->prepare(sql.deleteUnchecked));
                    unchecked->bindInteger(1, write.primaryKey);
                    TRY(unchecked->run());
                }
            }
            deleted.emplace_back(write.entity, write.primaryKey);
        }
        OsEntityDescription const* insertEntity = nullptr;
        OsStoreDatabase::Statement* statement = nullptr;
        for (size_t i = 0; i < plan.writes.size(); ++i) {
            auto& write = plan.writes[i];
            if (write.kind != OsStoreWrite::Kind::Insert)
                continue;
            if (write.entity != insertEntity) {
                insertEntity = write.entity;
                statement = TRY(database->prepare(sqlFor(*write.entity).insert));
            } else {
                statement->reset();
            }
            statement->bindInteger(1, outcomes[i].primaryKey);
            auto toOne = resolvedToOne(write);
            TRY(bindRow(*statement, 2, write, 1, write.attributes, toOne));
            auto inserted = statement->run();
            if (!inserted) {
                auto error = inserted.error();
                error.userInfo().set(OsStoreErrorEntityKey, write.entity->name());
                return error;
            }
            outcomes[i].status = OsStoreWriteOutcome::Status::Written;
            outcomes[i].row = makeRow(outcomes[i].primaryKey, 1, std::move(write.attributes), std::move(toOne));
        }
        for (size_t i = 0; i < plan.writes.size(); ++i) {
            auto const& write = plan.writes[i];
            if (write.kind != OsStoreWrite::Kind::Update)
                continue;
            auto const& sql = sqlFor(*write.entity);
            auto toOne = resolvedToOne(write);
            int64_t expected = write.committed ? write.committed->version : 0;
            auto statement = TRY(database->prepare(sql.updateChecked));
            int position = TRY(bindRow(*statement, 1, write, expected + 1, write.attributes, toOne));
            statement->bindInteger(position++, write.primaryKey);
            statement->bindInteger(position++, expected);
            auto updated = statement->run();
            if (!updated) {
                auto error = updated.error();
                error.userInfo().set(OsStoreErrorEntityKey, write.entity->name());
                return error;
            }
            if (database->changes() == 1) {
                outcomes[i].status = OsStoreWriteOutcome::Status::Written;
                outcomes[i].row = makeRow(write.primaryKey, expected + 1, std::move(plan.writes[i].attributes), std::move(toOne));
                continue;
            }
            // The row changed (or went) since the object read it.
            auto current = TRY(fetchRow(*write.entity, write.primaryKey));
            if (policy.type() == OsMergePolicyType::Error) {
                conflicts.push_back(OsValue(uriOf(write, write.primaryKey)));
                continue;
            }
            if (!current) {
                if (policy.type() == OsMergePolicyType::MergeByPropertyStoreTrump || policy.type() == OsMergePolicyType::Rollback) {
                    outcomes[i].status = OsStoreWriteOutcome::Status::Dropped;
                    continue;
                }
                auto insert = TRY(database->prepare(sql.insert));
                insert->bindInteger(1, write.primaryKey);
                TRY(bindRow(*insert, 2, write, expected + 1, write.attributes, toOne));
                TRY(insert->run());
                outcomes[i].status = OsStoreWriteOutcome::Status::Written;
                outcomes[i].row = makeRow(write.primaryKey, expected + 1, write.attributes, std::move(toOne));
                continue;
            }
            std::vector<OsValue> values = write.attributes;
            std::vector<int64_t> keysByRelationship = toOne;
            auto const& attributes = write.entity->attributes();
            for (size_t a = 0; a < attributes.size(); ++a) {
                OsValue const& mine = write.attributes[a];
                OsValue const& theirs = current->attributes[a];
                OsValue const& base = write.committed ? write.committed->attributes[a] : OsValue::null();
                switch (policy.type()) {
                case OsMergePolicyType::MergeByPropertyObjectTrump: values[a] = !(mine == base) ? mine : theirs; break;
                case OsMergePolicyType::MergeByPropertyStoreTrump: values[a] = !(theirs == base) ? theirs : mine; break;
                case OsMergePolicyType::Rollback: values[a] = theirs; break;
                default: break;
                }
            }
            for (int index : sql.columnRelationships) {
                int64_t mine = toOne[size_t(index)];
                int64_t theirs = current->toOne[size_t(index)];
                int64_t base = write.committed ? write.committed->toOne[size_t(index)] : 0;
                switch (policy.type()) {
                case OsMergePolicyType::MergeByPropertyObjectTrump: keysByRelationship[size_t(index)] = mine != base ? mine : theirs; break;
                case OsMergePolicyType::MergeByPropertyStoreTrump: keysByRelationship[size_t(index)] = theirs != base ? theirs : mine; break;
                case OsMergePolicyType::Rollback: keysByRelationship[size_t(index)] = theirs; break;
                default: break;
                }
            }
            if (policy.type() == OsMergePolicyType::Rollback) {
                outcomes[i].status = OsStoreWriteOutcome::Status::Written;
                outcomes[i].row = current;
                continue;
            }
            auto rewrite = TRY(database->prepare(sql.updateUnchecked));
            int next = TRY(bindRow(*rewrite, 1, write, current->version + 1, values, keysByRelationship));
            rewrite->bindInteger(next, write.primaryKey);
            TRY(rewrite->run());
            outcomes[i].status = OsStoreWriteOutcome::Status::Written;
            outcomes[i].row = makeRow(write.primaryKey, current->version + 1, std::move(values), std::move(keysByRelationship));
        }
        if (!conflicts.empty())
            return {};
        for (auto const& [entity, key] : deleted)
            TRY(clearReferencesTo(*entity, key));
        for (size_t i = 0; i < plan.writes.size(); ++i) {
            auto const& write = plan.writes[i];
            if (write.kind == OsStoreWrite::Kind::Delete || outcomes[i].status != OsStoreWriteOutcome::Status::Written)
                continue;
            if (write.kind == OsStoreWrite::Kind::Update && outcomes[i].row == nullptr)
                continue;
            for (auto const& [index, targets] : write.joinTables) {
                auto const& relationship = write.entity->relationships()[size_t(index)];
                auto clear = TRY(database->prepare("DELETE FROM " + quote(relationship.joinTableName()) + " WHERE \"source\" = ?"));
                clear->bindInteger(1, outcomes[i].primaryKey);
                TRY(clear->run());
                auto insert = TRY(database->prepare("INSERT INTO " + quote(relationship.joinTableName()) + " (\"source\", \"target\", \"position\") VALUES (?, ?, ?)"));
                int64_t position = 0;
                for (auto const& target : targets) {
                    insert->bindInteger(1, outcomes[i].primaryKey);
                    insert->bindInteger(2, resolve(target));
                    insert->bindInteger(3, position++);
                    TRY(insert->run());
                    insert->reset();
                }
            }
        }
        if (plan.metadata)
            TRY(writeMetadataRow(*plan.metadata));
        return {};
    };
    auto status = run();
    if (status && conflicts.empty())
        status = database->commit();
    if (!status || !conflicts.empty()) {
        database->rollback();
        if (!status)
            return status.error();
        OsDictionary info;
        info.set(OsStoreErrorConflictListKey, OsValue(conflicts));
        return OsStoreMakeError(OsStoreError::MergeConflict,
            "the save conflicts with changes stored since the objects were read (" + std::to_string(conflicts.size()) + " objects)", std::move(info));
    }
    if (plan.metadata) {
        metadata = *plan.metadata;
        metadataDirty = false;
    }
    return outcomes;
}

OsResult<std::vector<int64_t>> OsPersistentStore::Impl::batchDelete(OsEntityDescription const& entity, OsStoreQuery const* query,
    std::vector<int64_t> const* givenKeys)
{
    using namespace OsPersistentStoreDetail;
    if (readOnly)
        return OsStoreMakeError(OsStoreError::ReadOnlyStore, "the store is read-only");
    TRY(database->begin(true));
    auto run = [&]() -> OsResult<std::vector<int64_t>> {
        std::vector<int64_t> keys = query ? TRY(fetchKeys(entity, *query, 0, 0)) : *givenKeys;
        std::vector<int64_t> deletedKeys;
        auto const& sql = sqlFor(entity);
        for (auto key : keys) {
            auto statement = TRY(database->prepare(sql.deleteUnchecked));
            statement->bindInteger(1, key);
            TRY(statement->run());
            if (database->changes() == 0)
                continue;
            deletedKeys.push_back(key);
            TRY(clearReferencesTo(entity, key));
        }
        return deletedKeys;
    };
    auto result = run();
    if (result) {
        if (auto committed = database->commit(); !committed)
            result = committed.error();
    }
    if (!result)
        database->rollback();
    return result;
}

OsResult<std::vector<int64_t>> OsPersistentStore::Impl::batchUpdate(OsEntityDescription const& entity, OsStoreQuery const& query,
    std::vector<std::pair<int, OsValue>> const& values)
{
    using namespace OsPersistentStoreDetail;
    if (readOnly)
        return OsStoreMakeError(OsStoreError::ReadOnlyStore, "the store is read-only");
    TRY(database->begin(true));
    auto run = [&]() -> OsResult<std::vector<int64_t>> {
        auto keys = TRY(fetchKeys(entity, query, 0, 0));
        if (keys.empty() || values.empty())
            return keys;
        std::string assignments = "\"_opt\" = \"_opt\" + 1";
        for (auto const& [index, value] : values)
            assignments += ", " + quote(entity.attributes()[size_t(index)].name()) + " = ?";
        auto statement = TRY(database->prepare("UPDATE " + quote(entity.name()) + " SET " + assignments + " WHERE \"_pk\" = ?"));
        for (auto key : keys) {
            int position = 1;
            for (auto const& [index, value] : values)
                statement->bind(position++, TRY(encode(value, entity.attributes()[size_t(index)])));
            statement->bindInteger(position, key);
            TRY(statement->run());
            statement->reset();
        }
        return keys;
    };
    auto result = run();
    if (result) {
        if (auto committed = database->commit(); !committed)
            result = committed.error();
    }
    if (!result)
        database->rollback();
    return result;
}
