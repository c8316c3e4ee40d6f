#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A SQLite connection of a store: prepared statements cached by their text,
// errors turned into OsError, and the functions and collations that let SQL
// compare strings exactly as predicates do in memory. Not thread-safe: the
// coordinator serialises access.
class OsStoreDatabase {
public:
    struct OpenOptions {
        bool readOnly { false };
        bool inMemory { false };
        bool create { true };
    };
    static OsResult<std::unique_ptr<OsStoreDatabase>> open(std::string const& path, OpenOptions);
    ~OsStoreDatabase();

    class Statement {
    public:
        // Binds by position, from 1. Without copying, the value must outlive
        // the statement's next step.
        void bind(int index, OsValue const& value, bool copy = true);
        void bindInteger(int index, int64_t value);
        void bindNull(int index);
        // SQLITE_ROW → true, SQLITE_DONE → false, else an error.
        OsResult<bool> step();
        OsStatus run();                       // steps to the end
        void reset();

        int columnCount() const;
        bool isNull(int column) const;
        int64_t integer(int column) const;
        double real(int column) const;
        std::string text(int column) const;
        OsData blob(int column) const;
        // The column's stored value: integer, real, string, data or null.
        OsValue value(int column) const;
        sqlite3_stmt* handle() const { return m_statement; }

    private:
        friend class OsStoreDatabase;
        Statement(OsStoreDatabase& database, sqlite3_stmt* statement) : m_database(database), m_statement(statement) { }
        OsStoreDatabase& m_database;
        sqlite3_stmt* m_statement;
    };

    // A statement from the cache (prepared once per text), reset and with
    // its bindings cleared.
    OsResult<Statement*> prepare(std::string const& sql);
    OsStatus execute(std::string const& sql);   // one or more statements, no bindings
    int64_t changes() const;

    // Ends every cached statement still stepping.
    void resetAll();
    OsStatus begin(bool immediate);
    OsStatus commit();
    void rollback();
    bool inTransaction() const;

    OsResult<bool> tableExists(std::string const& name);
    struct Column { std::string name; std::string type; };
    OsResult<std::vector<Column>> tableColumns(std::string const& name);
    OsResult<std::vector<std::string>> tableNames();
    OsResult<std::vector<std::string>> indexNames(std::string const& table);

    OsError error(std::string const& what, int code = 0) const;
    sqlite3* handle() const { return m_db; }
    std::string const& path() const { return m_path; }

    // Identifiers are validated names; quoting keeps reserved words usable.
    static std::string quote(std::string const& identifier);

private:
    OsStoreDatabase() = default;
    void registerFunctions();

    sqlite3* m_db { nullptr };
    std::string m_path;
    struct CachedStatement {
        std::unique_ptr<Statement> statement;
        std::list<std::string>::iterator lru;
    };
    std::unordered_map<std::string, CachedStatement> m_statements;
    std::list<std::string> m_lru;
};
