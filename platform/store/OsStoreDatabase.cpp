#include "OsStoreDatabase.h"

#include "OsStoreError.h"
#include "OsStoreText.h"

#include <sqlite3.h>

namespace OsStoreDatabaseDetail {

constexpr size_t statementCacheLimit = 256;

void foldFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, argv[0]);
        return;
    }
    auto text = reinterpret_cast<char const*>(sqlite3_value_text(argv[0]));
    int length = sqlite3_value_bytes(argv[0]);
    auto folded = OsStoreText::fold(std::string_view(text, size_t(length)), unsigned(sqlite3_value_int(argv[1])));
    sqlite3_result_text(context, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

void matchFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc != 4 || sqlite3_value_type(argv[2]) != SQLITE_TEXT || sqlite3_value_type(argv[3]) != SQLITE_TEXT) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto op = OsStoreText::MatchOperator(sqlite3_value_int(argv[0]));
    auto options = unsigned(sqlite3_value_int(argv[1]));
    auto value = reinterpret_cast<char const*>(sqlite3_value_text(argv[2]));
    int valueLength = sqlite3_value_bytes(argv[2]);
    auto pattern = reinterpret_cast<char const*>(sqlite3_value_text(argv[3]));
    int patternLength = sqlite3_value_bytes(argv[3]);
    bool matched = OsStoreText::match(op, options, std::string_view(value, size_t(valueLength)), std::string_view(pattern, size_t(patternLength)));
    sqlite3_result_int(context, matched ? 1 : 0);
}

int collate(void* collation, int lengthA, void const* a, int lengthB, void const* b)
{
    return OsStoreText::compare(std::string_view(static_cast<char const*>(a), size_t(lengthA)),
        std::string_view(static_cast<char const*>(b), size_t(lengthB)), *static_cast<OsStoreText::Collation const*>(collation));
}

OsStoreError codeFor(int sqliteCode, OsStoreError fallback)
{
    switch (sqliteCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return OsStoreError::StoreCorrupt;
    case SQLITE_CONSTRAINT: return OsStoreError::ConstraintConflict;
    case SQLITE_READONLY: return OsStoreError::ReadOnlyStore;
    case SQLITE_CANTOPEN: return OsStoreError::StoreOpenFailed;
    case SQLITE_FULL:
    case SQLITE_IOERR: return OsStoreError::SaveFailed;
    default: return fallback;
    }
}

} // namespace OsStoreDatabaseDetail

std::string OsStoreDatabase::quote(std::string const& identifier)
{
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

OsResult<std::unique_ptr<OsStoreDatabase>> OsStoreDatabase::open(std::string const& path, OpenOptions options)
{
    std::unique_ptr<OsStoreDatabase> database(new OsStoreDatabase);
    database->m_path = options.inMemory ? ":memory:" : path;
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
    if (options.readOnly && !options.inMemory)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(database->m_path.c_str(), &database->m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        auto error = database->error("cannot open store file", rc);
        return error;
    }
    sqlite3_extended_result_codes(database->m_db, 1);
    sqlite3_busy_timeout(database->m_db, 10000);
    database->registerFunctions();
    return database;
}

OsStoreDatabase::~OsStoreDatabase()
{
    for (auto& entry : m_statements)
        sqlite3_finalize(entry.second.statement->m_statement);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

void OsStoreDatabase::registerFunctions()
{
    using namespace OsStoreDatabaseDetail;
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(m_db, "folira_fold", 2, flags, nullptr, foldFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "folira_match", 4, flags, nullptr, matchFunction, nullptr, nullptr, nullptr);
    static OsStoreText::Collation const collations[] = { OsStoreText::Collation::CaseInsensitive, OsStoreText::Collation::Localized,
        OsStoreText::Collation::LocalizedCaseInsensitive, OsStoreText::Collation::LocalizedStandard };
    for (auto const& collation : collations) {
        sqlite3_create_collation_v2(m_db, OsStoreText::sqliteCollationName(collation), SQLITE_UTF8,
            const_cast<OsStoreText::Collation*>(&collation), collate, nullptr);
    }
}

OsError OsStoreDatabase::error(std::string const& what, int code) const
{
    if (!code && m_db)
        code = sqlite3_extended_errcode(m_db);
    std::string message = what;
    if (m_db && sqlite3_errmsg(m_db))
        message += ": " + std::string(code && sqlite3_errcode(m_db) != SQLITE_OK ? sqlite3_errmsg(m_db) : sqlite3_errstr(code));
    else if (code)
        message += ": " + std::string(sqlite3_errstr(code));
    OsDictionary info;
    info.set(OsStoreErrorSQLiteCodeKey, int64_t(code));
    if (!m_path.empty())
        info.set(OsFilePathErrorKey, m_path);
    return OsStoreMakeError(OsStoreDatabaseDetail::codeFor(code, OsStoreError::SaveFailed), message, std::move(info));
}

OsResult<OsStoreDatabase::Statement*> OsStoreDatabase::prepare(std::string const& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        m_lru.splice(m_lru.begin(), m_lru, it->second.lru);
        auto statement = it->second.statement.get();
        sqlite3_reset(statement->m_statement);
        sqlite3_clear_bindings(statement->m_statement);
        return statement;
    }
    sqlite3_stmt* handle = nullptr;
    int rc = sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
    if (rc != SQLITE_OK)
        return error("cannot prepare statement", rc);
    if (m_statements.size() >= OsStoreDatabaseDetail::statementCacheLimit) {
        auto oldest = m_statements.find(m_lru.back());
        sqlite3_finalize(oldest->second.statement->m_statement);
        m_statements.erase(oldest);
        m_lru.pop_back();
    }
    m_lru.push_front(sql);
    auto& entry = m_statements[sql];
    entry.statement.reset(new Statement(*this, handle));
    entry.lru = m_lru.begin();
    return entry.statement.get();
}

OsStatus OsStoreDatabase::execute(std::string const& sql)
{
    char* message = nullptr;
    int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
    if (message)
        sqlite3_free(message);
    if (rc != SQLITE_OK)
        return error("cannot run " + sql.substr(0, 60), rc);
    return {};
}

int64_t OsStoreDatabase::changes() const
{
    return sqlite3_changes64(m_db);
}

void OsStoreDatabase::resetAll()
{
    for (auto& entry : m_statements)
        sqlite3_reset(entry.second.statement->m_statement);
}

OsStatus OsStoreDatabase::begin(bool immediate)
{
    // A statement left stepping would hold an older snapshot open.
    resetAll();
    return execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

OsStatus OsStoreDatabase::commit()
{
    return execute("COMMIT");
}

void OsStoreDatabase::rollback()
{
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool OsStoreDatabase::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

OsResult<bool> OsStoreDatabase::tableExists(std::string const& name)
{
    auto statement = TRY(prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    statement->bind(1, name);
    auto found = statement->step();
    statement->reset();
    return found;
}

OsResult<std::vector<OsStoreDatabase::Column>> OsStoreDatabase::tableColumns(std::string const& name)
{
    std::vector<Column> columns;
    auto statement = TRY(prepare("SELECT name, type FROM pragma_table_info(?)"));
    statement->bind(1, name);
    while (TRY(statement->step()))
        columns.push_back({ statement->text(0), statement->text(1) });
    return columns;
}

OsResult<std::vector<std::string>> OsStoreDatabase::tableNames()
{
    std::vector<std::string> names;
    auto statement = TRY(prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    while (TRY(statement->step()))
        names.push_back(statement->text(0));
    return names;
}

OsResult<std::vector<std::string>> OsStoreDatabase::indexNames(std::string const& table)
{
    std::vector<std::string> names;
    auto statement = TRY(prepare("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
    statement->bind(1, table);
    while (TRY(statement->step()))
        names.push_back(statement->text(0));
    return names;
}

// ---- Statement ------------------------------------------------------------------

void OsStoreDatabase::Statement::bind(int index, OsValue const& value, bool copy)
{
    auto destructor = copy ? SQLITE_TRANSIENT : SQLITE_STATIC;
    switch (value.kind()) {
    case OsValue::Kind::Null:
        sqlite3_bind_null(m_statement, index);
        break;
    case OsValue::Kind::Bool:
        sqlite3_bind_int64(m_statement, index, value.boolValue() ? 1 : 0);
        break;
    case OsValue::Kind::Integer:
        if (value.isUnsignedInteger())
            sqlite3_bind_double(m_statement, index, double(value.unsignedValue()));
        else
            sqlite3_bind_int64(m_statement, index, value.integerValue());
        break;
    case OsValue::Kind::Real:
        sqlite3_bind_double(m_statement, index, value.realValue());
        break;
    case OsValue::Kind::String: {
        auto const& text = *value.ifString();
        sqlite3_bind_text64(m_statement, index, text.data(), text.size(), destructor, SQLITE_UTF8);
        break;
    }
    case OsValue::Kind::Data: {
        auto const& data = value.dataValue();
        sqlite3_bind_blob64(m_statement, index, data.data(), data.size(), destructor);
        break;
    }
    case OsValue::Kind::Date:
        sqlite3_bind_double(m_statement, index, value.dateValue().secondsSinceReferenceDate);
        break;
    default:
        // Arrays and dictionaries are written by the caller in their stored form.
        sqlite3_bind_null(m_statement, index);
        break;
    }
}

void OsStoreDatabase::Statement::bindInteger(int index, int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
}

void OsStoreDatabase::Statement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
}

OsResult<bool> OsStoreDatabase::Statement::step()
{
    int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    auto error = m_database.error("store statement failed", rc);
    sqlite3_reset(m_statement);
    return error;
}

OsStatus OsStoreDatabase::Statement::run()
{
    while (TRY(step())) { }
    return {};
}

void OsStoreDatabase::Statement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int OsStoreDatabase::Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

bool OsStoreDatabase::Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t OsStoreDatabase::Statement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double OsStoreDatabase::Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::string OsStoreDatabase::Statement::text(int column) const
{
    auto text = reinterpret_cast<char const*>(sqlite3_column_text(m_statement, column));
    if (!text)
        return {};
    return std::string(text, size_t(sqlite3_column_bytes(m_statement, column)));
}

OsData OsStoreDatabase::Statement::blob(int column) const
{
    auto bytes = static_cast<uint8_t const*>(sqlite3_column_blob(m_statement, column));
    int size = sqlite3_column_bytes(m_statement, column);
    if (!bytes || size <= 0)
        return {};
    return OsData(bytes, bytes + size);
}

OsValue OsStoreDatabase::Statement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return OsValue(int64_t(integer(column)));
    case SQLITE_FLOAT: return OsValue(real(column));
    case SQLITE_TEXT: return OsValue(text(column));
    case SQLITE_BLOB: return OsValue(blob(column));
    default: return OsValue();
    }
}
