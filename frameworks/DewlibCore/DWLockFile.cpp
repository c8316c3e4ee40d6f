#include "DWLockFile.h"

#include "OsClock.h"
#include "OsDeviceFolder.h"
#include "OsFileLock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace DWLockFileDetail {
std::atomic<double> waitLimit { 2.0 };
}

double DWLockFile::waitLimitSeconds() { return DWLockFileDetail::waitLimit; }
void DWLockFile::setWaitLimitSeconds(double seconds) { DWLockFileDetail::waitLimit = seconds; }

std::shared_ptr<DWLockFile> DWLockFile::tunoraSyncLockFile()
{
    // One object per device folder: threads of this process queue on it, and
    // other processes meet it through the lock file.
    // Never destroyed: sync workers may still take the lock while the
    // process ends.
    static auto* lock = new std::mutex;
    static auto* shared = new std::shared_ptr<DWLockFile>;
    auto path = tunoraSyncLockFilePath();
    std::lock_guard guard(*lock);
    if (!*shared || (*shared)->path() != path)
        *shared = create(path);
    return *shared;
}

std::string DWLockFile::tunoraSyncLockFilePath()
{
    return OsDeviceFolder::libraryPath() + "/Locks/tunoraSync.lock";
}

std::shared_ptr<DWLockFile> DWLockFile::create(std::string path)
{
    return std::shared_ptr<DWLockFile>(new DWLockFile(OsFileLock::create(std::move(path))));
}

DWLockFile::DWLockFile(std::shared_ptr<OsFileLock> lock) : m_lock(std::move(lock)) { }

std::string const& DWLockFile::path() const { return m_lock->path(); }

bool DWLockFile::tryLock(bool wait)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait ? waitLimitSeconds() : 0.0);
    while (true) {
        auto taken = m_lock->tryLock();
        if (!taken)
            return false;
        if (*taken)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void DWLockFile::unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}
