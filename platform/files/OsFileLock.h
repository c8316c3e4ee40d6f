#pragma once

#include "OsObject.h"
#include "OsResult.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

// An exclusive advisory lock on a lock file, held between processes (flock)
// and between threads of this process. The lock file is created when missing
// (with its folder) and is left in place: removing it while another process
// waits on it would let two holders in.
class OsFileLock : public OsObject {
public:
    static std::shared_ptr<OsFileLock> create(std::string path);
    ~OsFileLock() override;

    std::string const& path() const { return m_path; }

    // Blocks until the lock is held.
    OsStatus lock();
    // Takes the lock when nobody holds it; false when somebody does, an
    // error when the lock file cannot be opened.
    OsResult<bool> tryLock();
    void unlock();
    bool isLocked() const;

private:
    explicit OsFileLock(std::string path);
    OsResult<int> openLockFile();

    std::string m_path;
    // Threads of this process queue here first: flock alone would let two
    // threads sharing one descriptor in together.
    mutable std::mutex m_stateLock;
    std::condition_variable m_released;
    bool m_held { false };
    int m_fd { -1 };
};

// Holds an OsFileLock for a scope.
class OsFileLockGuard {
public:
    explicit OsFileLockGuard(OsFileLock& lock) : m_lock(lock), m_status(lock.lock()) { }
    ~OsFileLockGuard()
    {
        if (m_status)
            m_lock.unlock();
    }
    OsFileLockGuard(OsFileLockGuard const&) = delete;
    OsFileLockGuard& operator=(OsFileLockGuard const&) = delete;

    OsStatus const& status() const { return m_status; }

private:
    OsFileLock& m_lock;
    OsStatus m_status;
};
