#pragma once

#include "OsPersistentStore.h"
#include "OsURL.h"
#include "OsValue.h"

#include <string>

// How a container loads one store: its kind, file and options. A plain value.
// Migration of an older store (lightweight: added and removed attributes,
// relationships and entities) is on by default.
class OsPersistentStoreDescription {
public:
    OsPersistentStoreDescription() = default;
    explicit OsPersistentStoreDescription(OsURL url) : m_url(std::move(url)) { }
    static OsPersistentStoreDescription persistentStoreDescriptionWithURL(OsURL url) { return OsPersistentStoreDescription(std::move(url)); }
    static OsPersistentStoreDescription persistentStoreDescriptionWithPath(std::string const& path);

    std::string const& type() const { return m_type; }
    void setType(std::string type) { m_type = std::move(type); }
    std::string const& configuration() const { return m_configuration; }
    void setConfiguration(std::string configuration) { m_configuration = std::move(configuration); }
    OsURL const& URL() const { return m_url; }
    void setURL(OsURL url) { m_url = std::move(url); }

    OsDictionary const& options() const { return m_options; }
    void setOption(OsValue value, std::string const& key);

    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    double timeout() const { return m_timeout; }
    void setTimeout(double seconds) { m_timeout = seconds; }
    OsDictionary const& sqlitePragmas() const { return m_pragmas; }
    void setValueForPragmaNamed(OsValue value, std::string const& name) { m_pragmas.set(name, std::move(value)); }

    bool shouldAddStoreAsynchronously() const { return m_async; }
    void setShouldAddStoreAsynchronously(bool async) { m_async = async; }
    bool shouldMigrateStoreAutomatically() const { return m_migrate; }
    void setShouldMigrateStoreAutomatically(bool migrate) { m_migrate = migrate; }
    bool shouldInferMappingModelAutomatically() const { return m_infer; }
    void setShouldInferMappingModelAutomatically(bool infer) { m_infer = infer; }

    // The options dictionary the coordinator receives: the options set here
    // plus the flags above.
    OsDictionary effectiveOptions() const;

    bool operator==(OsPersistentStoreDescription const&) const = default;

private:
    std::string m_type { OsSQLiteStoreType };
    std::string m_configuration;
    OsURL m_url;
    OsDictionary m_options;
    OsDictionary m_pragmas;
    bool m_readOnly { false };
    double m_timeout { 10 };
    bool m_async { false };
    bool m_migrate { true };
    bool m_infer { true };
};
