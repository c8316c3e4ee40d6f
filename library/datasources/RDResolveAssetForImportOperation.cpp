#include "RDResolveAssetForImportOperation.h"

#include "OsFileManager.h"
#include "OsLog.h"
#include "OsSecurityScopedAccess.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace RDResolveAssetForImportOperationDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "BookImport");
    return log;
}

// The canonical form of a path (links resolved, "." and ".." gone), or the
// path itself when it cannot be resolved.
std::string canonical(std::string const& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

bool isInside(std::string const& path, std::string const& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}
}

std::shared_ptr<RDResolveAssetForImportOperation> RDResolveAssetForImportOperation::initWithURL(OsURL url)
{
    auto operation = std::shared_ptr<RDResolveAssetForImportOperation>(new RDResolveAssetForImportOperation);
    operation->m_originalURL = std::move(url);
    auto fileManager = OsFileManager::defaultManager();
    auto caches = fileManager->URLsForDirectory(OsSearchPathDirectory::Caches, OsSearchPathDomainMask::User);
    if (!caches.empty()) {
        operation->m_inboxURL = caches.front().appendingPathComponent("Inbox", true);
        if (auto created = fileManager->createDirectoryAtURL(operation->m_inboxURL, true); !created)
            RDResolveAssetForImportOperationDetail::log().error("RDResolveAssetForImportOperation: Failed to create Inbox. error: {}",
                created.error().description());
    }
    return operation;
}

void RDResolveAssetForImportOperation::main()
{
    using namespace RDResolveAssetForImportOperationDetail;
    log().notice("RDResolveAssetForImportOperation: start main: url: {}", OsHashed(m_originalURL.absoluteString()));
    OsSecurityScopedAccessScope access(m_originalURL);
    if (!access.started())
        log().error("RDResolveAssetForImportOperation: Unable to access url: {}", OsHashed(m_originalURL.absoluteString()));
    m_resultURL = resolve();
}

std::optional<OsURL> RDResolveAssetForImportOperation::resolve()
{
    using namespace RDResolveAssetForImportOperationDetail;
    auto fileManager = OsFileManager::defaultManager();
    // Files of this device need no download; a file that is not here cannot
    // be made local.
    std::string path = m_originalURL.filePath();
    if (!m_originalURL.isFileURL() || path.empty() || !fileManager->fileExistsAtPath(path)) {
        log().error("RDResolveAssetForImportOperation: getRelationship failed. error: {}", "no file at the URL");
        return std::nullopt;
    }
    auto documents = fileManager->URLsForDirectory(OsSearchPathDirectory::Documents, OsSearchPathDomainMask::User);
    if (documents.empty()) {
        log().error("RDResolveAssetForImportOperation: getRelationship failed. error: {}", "no documents folder");
        return std::nullopt;
    }
    std::string documentsPath = canonical(documents.front().filePath());
    std::string filePath = canonical(path);
    if (filePath == documentsPath)
        return std::nullopt;
    if (isInside(filePath, documentsPath)) {
        log().notice("RDResolveAssetForImportOperation: File is in container. url: {}", OsHashed(m_originalURL.absoluteString()));
        return m_originalURL;
    }
    if (!m_inboxURL.isValid())
        return std::nullopt;
    log().notice("RDResolveAssetForImportOperation: Copying to Inbox.");
    std::string name = m_originalURL.lastPathComponent();
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    bool isDirectory = false;
    fileManager->fileExistsAtPath(path, isDirectory);
    // Every copy gets a folder of its own, made exclusively: another import
    // of a file with the same name (in this process or another) can neither
    // replace this copy nor be replaced by it. The file keeps its name, which
    // the import uses for the book's folder and as a fallback title.
    std::string folder = m_inboxURL.filePath();
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/import-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        log().error("RDResolveAssetForImportOperation: copyItemAtURL failed. error: {}", OsError::posix(errno, "create", folder).description());
        return std::nullopt;
    }
    m_copyFolder = folder;
    auto destination = OsURL::fileURL(folder, true).appendingPathComponent(name, isDirectory);
    if (auto copied = fileManager->copyItemAtURL(m_originalURL, destination); !copied) {
        log().error("RDResolveAssetForImportOperation: copyItemAtURL failed. error: {}", copied.error().description());
        (void)fileManager->removeItemAtPath(folder);
        m_copyFolder.clear();
        return std::nullopt;
    }
    return destination;
}

void RDResolveAssetForImportOperation::cleanup()
{
    using namespace RDResolveAssetForImportOperationDetail;
    if (!m_copyFolder.empty()) {
        // The copy and the folder made for it, whatever the import did with the copy.
        if (auto removed = OsFileManager::defaultManager()->removeItemAtPath(m_copyFolder); !removed)
            log().error("RDResolveAssetForImportOperation: cleanup: removeItemAtURL failed. error: {}", removed.error().description());
        m_copyFolder.clear();
        return;
    }
    if (!m_resultURL || !m_inboxURL.isValid())
        return;
    std::string path = m_resultURL->filePath();
    if (!isInside(canonical(path), canonical(m_inboxURL.filePath())))
        return;
    auto fileManager = OsFileManager::defaultManager();
    // The import may have taken the file away already.
    if (!fileManager->fileExistsAtPath(path))
        return;
    if (auto removed = fileManager->removeItemAtPath(path); !removed)
        log().error("RDResolveAssetForImportOperation: cleanup: removeItemAtURL failed. error: {}", removed.error().description());
}
