#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

class OsFileLock;

// The lock that every writer of the library's property lists takes, in this
// process and in others: the one shared sync lock file of the device folder.
class DWLockFile : public OsObject {
public:
    // The shared sync lock (one object per process).
    static std::shared_ptr<DWLockFile> tunoraSyncLockFile();
    // The path of the shared sync lock file in the current device folder.
    static std::string tunoraSyncLockFilePath();
    static std::shared_ptr<DWLockFile> create(std::string path);

    // Takes the lock. With wait false the attempt does not block; with wait
    // true it waits up to waitLimitSeconds() for the current holder. False when
    // the lock was not taken (held elsewhere, or the lock file cannot be
    // opened).
    bool tryLock(bool wait);
    void unlock();
    std::string const& path() const;

    // 2 seconds unless changed (tests shorten it).
    static double waitLimitSeconds();
    static void setWaitLimitSeconds(double);

private:
    explicit DWLockFile(std::shared_ptr<OsFileLock>);
    std::shared_ptr<OsFileLock> m_lock;
};

// Holds a DWLockFile taken with tryLock for a scope.
class DWLockFileTry {
public:
    DWLockFileTry(DWLockFile& lock, bool wait) : m_lock(lock), m_locked(lock.tryLock(wait)) { }
    ~DWLockFileTry()
    {
        if (m_locked)
            m_lock.unlock();
    }
    DWLockFileTry(DWLockFileTry const&) = delete;
    DWLockFileTry& operator=(DWLockFileTry const&) = delete;
    bool locked() const { return m_locked; }

private:
    DWLockFile& m_lock;
    bool m_locked;
};
