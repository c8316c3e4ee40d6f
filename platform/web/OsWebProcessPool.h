#pragma once

#include "OsObject.h"
#include "OsWebTypes.h"

#include <memory>
#include <string>
#include <vector>

// Where web views keep cookies, local storage, caches: a folder under the
// device folder, or nothing at all (non-persistent).
class OsWebsiteDataStore : public OsObject {
public:
    // "Library/WebKit/<name>" data and "Library/Caches/WebKit/<name>" caches.
    static std::shared_ptr<OsWebsiteDataStore> defaultDataStore();
    static std::shared_ptr<OsWebsiteDataStore> dataStoreNamed(std::string const& name);
    static std::shared_ptr<OsWebsiteDataStore> nonPersistentDataStore();
    ~OsWebsiteDataStore() override;

    bool isPersistent() const;
    std::string const& dataPath() const;   // empty when non-persistent
    std::string const& cachePath() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    OsWebsiteDataStore();
    std::unique_ptr<Impl> m_impl;
};

// A group of web views sharing web processes, scheme registrations and a data
// store. The web-process sandbox is on; folders added with
// addReadOnlySandboxPath before the pool's first web process starts are
// readable inside it.
class OsWebProcessPool : public OsObject {
public:
    // The pool views use when their configuration names none.
    static std::shared_ptr<OsWebProcessPool> sharedPool();
    static std::shared_ptr<OsWebProcessPool> create(std::shared_ptr<OsWebsiteDataStore> = nullptr);
    // One pool per key for as long as someone holds it (a weak registry).
    static std::shared_ptr<OsWebProcessPool> poolForKey(std::string const& key);
    ~OsWebProcessPool() override;

    std::shared_ptr<OsWebsiteDataStore> websiteDataStore() const;
    // Fails (NotPermitted) once a web process of the pool has started.
    OsStatus addReadOnlySandboxPath(std::string const& path);
    std::vector<std::string> readOnlySandboxPaths() const;
    bool isSandboxEnabled() const;
    bool hasStartedWebProcess() const;

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    OsWebProcessPool();
    std::unique_ptr<Impl> m_impl;
};
