#include "OsAtomicFile.h"
#include "OsPath.h"

#include "OsError.h"
#include "OsFileFaults.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OsAtomicFileDetail {

bool writeAll(int fd, uint8_t const* bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        length -= size_t(written);
    }
    return true;
}

// Flushes the folder entry of a rename. Some file systems cannot fsync a
// folder (EINVAL); the data itself is already on disk then, so that is fine.
int syncFolder(std::string const& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int result = 0;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        result = errno;
    ::close(fd);
    return result;
}

OsStatus write(std::string const& path, uint8_t const* bytes, size_t length, mode_t mode)
{
    if (path.empty() || path.back() == '/')
        return OsError::posix(EINVAL, "Could not write file", path);
    if (int injected = OsFileFaultFor(OsFileOperation::WriteFile, path))
        return OsError::posix(injected, "Could not create a temporary file for", path);

    auto const folder = OsPathParent(path);
    // A hidden name in the same folder: rename() only replaces atomically
    // within one file system.
    std::string temporary = folder + "/." + OsPathLastComponent(path) + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return OsError::posix(errno, "Could not create a temporary file for", path);

    auto fail = [&](int error, char const* what) -> OsStatus {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.c_str());
        return OsError::posix(error, what, path);
    };

    if (::fchmod(fd, mode) != 0)
        return fail(errno, "Could not set the permissions of");
    if (!writeAll(fd, bytes, length))
        return fail(errno, "Could not write file");
    if (::fsync(fd) != 0)
        return fail(errno, "Could not flush file");
    int closing = ::close(fd);
    fd = -1;
    if (closing != 0)
        return fail(errno, "Could not write file");
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return fail(errno, "Could not replace file");
    if (int error = syncFolder(folder))
        return OsError::posix(error, "Could not flush the folder of", path);
    return {};
}

} // namespace OsAtomicFileDetail

OsStatus OsAtomicWriteFile(std::string const& path, OsData const& bytes, mode_t mode)
{
    return OsAtomicFileDetail::write(path, bytes.data(), bytes.size(), mode);
}

OsStatus OsAtomicWriteFile(std::string const& path, std::string_view bytes, mode_t mode)
{
    return OsAtomicFileDetail::write(path, reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size(), mode);
}

OsResult<OsData> OsReadFile(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return OsError::posix(errno, "Could not open file", path);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        int error = errno;
        ::close(fd);
        return OsError::posix(error, "Could not read file", path);
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return OsError::posix(EISDIR, "Could not read file", path);
    }
    // Read to the end rather than trusting the size: the file may grow or
    // shrink while we read it, and special files report no size.
    OsData bytes(S_ISREG(info.st_mode) && info.st_size > 0 ? size_t(info.st_size) + 1 : 65536);
    size_t used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(bytes.size() * 2);
        ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            return OsError::posix(error, "Could not read file", path);
        }
        if (got == 0)
            break;
        used += size_t(got);
    }
    ::close(fd);
    bytes.resize(used);
    return bytes;
}
