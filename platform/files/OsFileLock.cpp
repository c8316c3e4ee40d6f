#include "OsFileLock.h"

#include "OsDeviceFolder.h"
#include "OsDispatch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::shared_ptr<OsFileLock> OsFileLock::create(std::string path)
{
    return std::shared_ptr<OsFileLock>(new OsFileLock(std::move(path)));
}

OsFileLock::OsFileLock(std::string path)
    : m_path(std::move(path))
{
}

OsFileLock::~OsFileLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OsResult<int> OsFileLock::openLockFile()
{
    auto slash = m_path.find_last_of('/');
    if (slash != std::string::npos && slash > 0)
        TRY(OsDeviceFolder::ensureFolder(m_path.substr(0, slash)));
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return OsError::posix(errno, "Could not open the lock file", m_path);
    return fd;
}

OsStatus OsFileLock::lock()
{
    {
        std::unique_lock guard(m_stateLock);
        if (m_held) {
            OsBlockingScope blocking;
            m_released.wait(guard, [&] { return !m_held; });
        }
        m_held = true;
    }
    auto releaseOnError = [&](OsError error) -> OsStatus {
        std::lock_guard guard(m_stateLock);
        m_held = false;
        m_released.notify_one();
        return error;
    };
    auto fd = openLockFile();
    if (!fd)
        return releaseOnError(fd.error());
    int result;
    {
        OsBlockingScope blocking;
        do
            result = ::flock(*fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }
    if (result != 0) {
        int error = errno;
        ::close(*fd);
        return releaseOnError(OsError::posix(error, "Could not lock", m_path));
    }
    std::lock_guard guard(m_stateLock);
    m_fd = *fd;
    return {};
}

OsResult<bool> OsFileLock::tryLock()
{
    {
        std::lock_guard guard(m_stateLock);
        if (m_held)
            return false;
        m_held = true;
    }
    auto release = [&] {
        std::lock_guard guard(m_stateLock);
        m_held = false;
        m_released.notify_one();
    };
    auto fd = openLockFile();
    if (!fd) {
        release();
        return fd.error();
    }
    int result;
    do
        result = ::flock(*fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        int error = errno;
        ::close(*fd);
        release();
        if (error == EWOULDBLOCK)
            return false;
        return OsError::posix(error, "Could not lock", m_path);
    }
    std::lock_guard guard(m_stateLock);
    m_fd = *fd;
    return true;
}

void OsFileLock::unlock()
{
    std::lock_guard guard(m_stateLock);
    if (!m_held || m_fd < 0)
        return;
    // Closing the only descriptor of the open file releases the flock.
    ::close(m_fd);
    m_fd = -1;
    m_held = false;
    m_released.notify_one();
}

bool OsFileLock::isLocked() const
{
    std::lock_guard guard(m_stateLock);
    return m_held && m_fd >= 0;
}
