#include "RDExtractFileOperation.h"

#include "OsDirectoryEnumerator.h"
#include "OsDispatch.h"
#include "OsFileManager.h"
#include "OsZipArchive.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace RDExtractFileOperationDetail {

// A staging folder of this process inside the destination folder, removed
// with everything in it unless the work moved out of it. Its name carries the
// process id, so that what a killed process left can be told apart from the
// work of one still running.
class StagingFolder {
public:
    static OsResult<StagingFolder> create(std::string const& folder)
    {
        std::string pattern = folder + "/.import.partial-" + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return OsError::posix(errno, "Could not create a staging folder in", folder);
        return StagingFolder(std::move(pattern));
    }
    StagingFolder(StagingFolder&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }
    StagingFolder(StagingFolder const&) = delete;
    ~StagingFolder()
    {
        if (m_path.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string const& path() const { return m_path; }

private:
    explicit StagingFolder(std::string path) : m_path(std::move(path)) { }
    std::string m_path;
};

// Moves an item to a path that must not exist; EEXIST when it does. Nothing
// that is at the destination is ever replaced.
int moveWithoutReplacing(std::string const& from, std::string const& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // No RENAME_NOREPLACE on this file system: reserve the name by creating
    // it exclusively, then move over what this process just made.
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode)) {
        if (::mkdir(to.c_str(), 0700) != 0)
            return errno;
        if (::rename(from.c_str(), to.c_str()) != 0) {
            error = errno;
            ::rmdir(to.c_str());
            return error;
        }
        return 0;
    }
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

// Swaps two items in one step; an error number when that cannot be done.
int swapItems(std::string const& one, std::string const& other)
{
    if (::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0)
        return 0;
    return errno;
}

} // namespace RDExtractFileOperationDetail

std::shared_ptr<RDExtractFileOperation> RDExtractFileOperation::create(std::string sourcePath, std::string destinationPath,
    RDExtractFileSourceType sourceType, std::weak_ptr<RDExtractFileOperationDelegate> delegate, std::shared_ptr<OsObject> userContext)
{
    auto operation = std::shared_ptr<RDExtractFileOperation>(new RDExtractFileOperation);
    operation->m_sourcePath = std::move(sourcePath);
    operation->m_destinationPath = std::move(destinationPath);
    operation->m_sourceType = sourceType;
    operation->m_delegate = std::move(delegate);
    operation->m_userContext = std::move(userContext);
    operation->setName("RDExtractFileOperation");
    return operation;
}

void RDExtractFileOperation::main()
{
    auto status = perform();
    if (!status)
        m_error = status.error();
    finishOnMainThread(bool(status));
}

OsStatus RDExtractFileOperation::perform()
{
    using namespace RDExtractFileOperationDetail;
    auto fileManager = OsFileManager::defaultManager();
    // Nothing is ever made at the destination unless the whole operation
    // succeeds, so a failure leaves nothing there for anyone to remove.
    m_skipCleanupDestinationFile = true;
    if (isCancelled())
        return OsError("RDExtractFileOperationErrorDomain", 1, "cancelled");
    std::filesystem::path destination(m_destinationPath);
    std::string folder = destination.parent_path().string();
    std::string name = destination.filename().string();
    if (folder.empty() || name.empty())
        return OsError("RDExtractFileOperationErrorDomain", 2, "no destination folder");
    auto staging = TRY(StagingFolder::create(folder));
    std::string staged = staging.path() + "/" + name;
    if (m_sourceType == RDExtractFileSourceType::ZipArchive) {
        std::shared_ptr<OsZipArchive const> archive = m_archive;
        if (!archive) {
            auto opened = OsZipArchive::open(m_sourcePath);
            if (!opened)
                return opened.error();
            archive = *opened;
        }
        OsZipExtractOptions options;
        options.progress = [this](double fraction) {
            m_progress = fraction;
            if (auto delegate = m_delegate.lock())
                delegate->extractOperationDidUpdateProgress(*this);
            return !isCancelled();
        };
        TRY(archive->extractToDirectory(staged, options));
    } else {
        TRY(fileManager->copyItemAtPath(m_sourcePath, staged));
        m_progress = 1.0;
        if (auto delegate = m_delegate.lock())
            delegate->extractOperationDidUpdateProgress(*this);
    }
    if (m_forceProtection || m_fixPermissions) {
        std::vector<std::string> paths { staged };
        bool isDirectory = false;
        if (fileManager->fileExistsAtPath(staged, isDirectory) && isDirectory) {
            for (auto const& item : OsDirectoryEnumerator::create(staged, OsDirectoryEnumerationOptions::None)->allItems())
                paths.push_back(item.path);
        }
        for (auto const& path : paths) {
            if (m_forceProtection)
                (void)fileManager->setProtection(OsFileProtection::CompleteUntilFirstUserAuthentication, path);
            if (m_fixPermissions) {
                struct stat info;
                if (::lstat(path.c_str(), &info) == 0 && !S_ISLNK(info.st_mode))
                    ::chmod(path.c_str(), (info.st_mode & 07777) | (S_ISDIR(info.st_mode) ? 0700 : 0600));
            }
        }
    }

    // Into place under the first free name: a name another import (of this
    // process or another) took meanwhile is never replaced, the next one is
    // tried instead.
    std::string candidate = name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (isCancelled())
            return OsError("RDExtractFileOperationErrorDomain", 1, "cancelled");
        std::string target = folder + "/" + candidate;
        int error = moveWithoutReplacing(staged, target);
        if (error == 0) {
            m_destinationPath = target;
            m_skipCleanupDestinationFile = false;
            return {};
        }
        if (error != EEXIST && error != ENOTEMPTY)
            return OsError::posix(error, "Could not move the book into", target);
        if (target == m_replaceableDestinationPath && swapItems(staged, target) == 0) {
            // The old copy is in the staging folder now, which goes with it.
            m_destinationPath = target;
            m_skipCleanupDestinationFile = false;
            return {};
        }
        candidate = fileManager->nonCollidingNameForFileName(name, folder);
    }
    return OsError::posix(EEXIST, "No free name for the book in", folder);
}

void RDExtractFileOperation::finishOnMainThread(bool succeeded)
{
    auto self = sharedAs<RDExtractFileOperation>();
    OsDispatchQueue::main()->async([self, succeeded] {
        auto delegate = self->m_delegate.lock();
        if (!delegate)
            return;
        if (succeeded)
            delegate->extractOperationDidFinish(*self);
        else
            delegate->extractOperationDidFail(*self);
    });
}
