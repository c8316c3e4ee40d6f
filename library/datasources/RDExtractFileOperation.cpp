#include "RDExtractFileOperation.h"

#include "OsDirectoryEnumerator.h"
#include "OsDispatch.h"
#include "OsFileManager.h"
#include "OsZipArchive.h"

#include <sys/stat.h>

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
    auto fileManager = OsFileManager::defaultManager();
    if (isCancelled())
        return OsError("RDExtractFileOperationErrorDomain", 1, "cancelled");
    if (fileManager->fileExistsAtPath(m_destinationPath)) {
        // Never replace a book that is already there.
        m_skipCleanupDestinationFile = true;
        return OsError("RDExtractFileOperationErrorDomain", 2, "the destination exists");
    }
    if (m_sourceType == RDExtractFileSourceType::ZipArchive) {
        auto archive = OsZipArchive::open(m_sourcePath);
        if (!archive) {
            m_skipCleanupDestinationFile = true;
            return archive.error();
        }
        OsZipExtractOptions options;
        options.progress = [this](double fraction) {
            m_progress = fraction;
            if (auto delegate = m_delegate.lock())
                delegate->extractOperationDidUpdateProgress(*this);
            return !isCancelled();
        };
        TRY((*archive)->extractToDirectory(m_destinationPath, options));
    } else {
        TRY(fileManager->copyItemAtPath(m_sourcePath, m_destinationPath));
        m_progress = 1.0;
        if (auto delegate = m_delegate.lock())
            delegate->extractOperationDidUpdateProgress(*this);
    }
    if (m_forceProtection || m_fixPermissions) {
        std::vector<std::string> paths { m_destinationPath };
        bool isDirectory = false;
        if (fileManager->fileExistsAtPath(m_destinationPath, isDirectory) && isDirectory) {
            for (auto const& item : OsDirectoryEnumerator::create(m_destinationPath, OsDirectoryEnumerationOptions::None)->allItems())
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
    return {};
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
