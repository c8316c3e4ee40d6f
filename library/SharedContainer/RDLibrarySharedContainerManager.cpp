#include "RDLibrarySharedContainerManager.h"

#include "DWLibrary.h"
#include "QXJLibraryPlist.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"

#include <filesystem>

std::shared_ptr<RDLibrarySharedContainerManager> RDLibrarySharedContainerManager::sharedInstance()
{
    static auto shared = init();
    return shared;
}

std::shared_ptr<RDLibrarySharedContainerManager> RDLibrarySharedContainerManager::init()
{
    auto dewlib = DWLibrary::defaultDewlib();
    if (!dewlib || !dewlib->isMultiUser())
        return nullptr;
    return createWithPlist(QXJLibraryPlist::libraryPlistWithKind(4));
}

std::shared_ptr<RDLibrarySharedContainerManager> RDLibrarySharedContainerManager::createWithPlist(std::shared_ptr<QXJLibraryPlist> plist)
{
    if (!plist)
        return nullptr;
    auto manager = std::shared_ptr<RDLibrarySharedContainerManager>(new RDLibrarySharedContainerManager);
    manager->m_plistQueue = OsDispatchQueue::createSerial("RDLibrarySharedContainerManager.urlQueue");
    manager->m_plist = std::move(plist);
    return manager;
}

std::optional<OsURL> RDLibrarySharedContainerManager::sharedURLForEntry(OsDictionary const& entry) const
{
    auto nonEmpty = [](std::optional<std::string> value) { return value && !value->empty() ? value : std::nullopt; };
    auto assetID = nonEmpty(QXJLibraryPlist::assetIDFromPlistEntry(&entry, {}));
    auto temporaryID = nonEmpty(QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(&entry));
    auto permlink = nonEmpty(QXJLibraryPlist::permlinkFromPlistEntry(&entry));
    if (!assetID && !temporaryID && !permlink)
        return std::nullopt;
    std::optional<OsURL> answer;
    m_plistQueue->sync([&] {
        auto contents = m_plist->contents();
        if (!contents)
            return;
        auto const* books = contents->find(QXJLibraryPlist::keyNameForBooksArray());
        if (!books || !books->isArray())
            return;
        auto directory = std::filesystem::path(m_plist->path()).parent_path().string();
        for (auto const& element : books->arrayValue()) {
            auto const* book = element.ifDictionary();
            if (!book)
                continue;
            bool matches = (assetID && nonEmpty(QXJLibraryPlist::assetIDFromPlistEntry(book, {})) == assetID)
                || (temporaryID && nonEmpty(QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(book)) == temporaryID)
                || (permlink && nonEmpty(QXJLibraryPlist::permlinkFromPlistEntry(book)) == permlink);
            if (!matches)
                continue;
            auto folder = nonEmpty(QXJLibraryPlist::folderNameFromPlistEntry(book));
            if (!folder)
                continue;
            // The shared list is written by other users: its folder names
            // must not lead out of the list's own directory.
            if (!OsDeviceFolder::isSafePathComponent(*folder)) {
                OsLog::defaultLog().error("RDLibrarySharedContainerManager: passing over a folder name that is not one path component");
                continue;
            }
            answer = OsURL::fileURL(directory + "/" + *folder);
            return;
        }
    });
    return answer;
}
