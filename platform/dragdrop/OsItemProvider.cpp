#include "OsItemProvider.h"

#include "OsDispatch.h"
#include "OsFileManager.h"
#include "OsPath.h"
#include "OsUTType.h"
#include "OsUUID.h"

#include <filesystem>

namespace OsItemProviderDetail {

void declareDragTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!OsUTType::typeWithIdentifier(OsTypeIdentifierURL))
            OsUTType::declareType(OsTypeIdentifierURL, { "os.data" });
        if (!OsUTType::typeWithIdentifier(OsTypeIdentifierUTF8PlainText))
            OsUTType::declareType(OsTypeIdentifierUTF8PlainText, { "os.plain-text" });
        if (!OsUTType::typeWithIdentifier(OsTypeIdentifierMapItem))
            OsUTType::declareType(OsTypeIdentifierMapItem, { "os.data" });
    });
}

OsError loadError(std::string const& description)
{
    return OsError("OsItemProviderErrorDomain", -1000, description);
}

// A copy of the file (or folder) in a fresh temporary folder.
OsResult<OsURL> copyForReceiver(OsURL const& source)
{
    auto fileManager = OsFileManager::defaultManager();
    auto sourcePath = source.filePath();
    bool isDirectory = false;
    if (sourcePath.empty() || !fileManager->fileExistsAtPath(sourcePath, isDirectory))
        return loadError("the offered file is gone");
    auto folder = (std::filesystem::path(fileManager->temporaryDirectory()) / ("OsItemProvider-" + OsUUID::random().uuidString())).string();
    TRY(fileManager->createDirectoryAtPath(folder, true));
    // A file without a usable name of its own gets a temporary one.
    auto name = source.lastPathComponent();
    if (name.empty() || name == "/" || name == "." || name == "..")
        name = std::string(OsItemProviderTemporaryFilePrefix) + OsUUID::random().uuidString();
    auto destination = (std::filesystem::path(folder) / name).string();
    TRY(fileManager->copyItemAtPath(sourcePath, destination));
    return OsURL::fileURL(destination, isDirectory);
}

} // namespace OsItemProviderDetail

std::shared_ptr<OsItemProvider> OsItemProvider::create()
{
    OsItemProviderDetail::declareDragTypes();
    return std::shared_ptr<OsItemProvider>(new OsItemProvider);
}

void OsItemProvider::registerFileRepresentation(std::string typeIdentifier, OsURL fileURL, bool openInPlace)
{
    std::lock_guard lock(m_lock);
    m_representations.push_back({ std::move(typeIdentifier), std::move(fileURL), openInPlace });
}

void OsItemProvider::registerTypeIdentifier(std::string typeIdentifier)
{
    std::lock_guard lock(m_lock);
    m_representations.push_back({ std::move(typeIdentifier), std::nullopt, false });
}

void OsItemProvider::registerURLObject(OsURL url)
{
    std::lock_guard lock(m_lock);
    m_urlObject = url;
    m_representations.push_back({ OsTypeIdentifierURL, std::nullopt, false });
}

std::vector<std::string> OsItemProvider::registeredTypeIdentifiers() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::string> types;
    for (auto const& representation : m_representations)
        types.push_back(representation.typeIdentifier);
    return types;
}

bool OsItemProvider::typeConformsTo(std::string const& a, std::string const& b)
{
    if (a == b)
        return true;
    auto typeA = OsUTType::typeWithIdentifier(a);
    auto typeB = OsUTType::typeWithIdentifier(b);
    return typeA && typeB && typeA->conformsToType(*typeB);
}

bool OsItemProvider::hasRepresentationConformingToTypeIdentifier(std::string const& typeIdentifier, int64_t) const
{
    std::lock_guard lock(m_lock);
    for (auto const& representation : m_representations) {
        if (typeConformsTo(representation.typeIdentifier, typeIdentifier))
            return true;
    }
    return false;
}

bool OsItemProvider::canLoadURLObject() const
{
    std::lock_guard lock(m_lock);
    return m_urlObject.has_value();
}

bool OsItemProvider::loadInPlaceFileRepresentationForTypeIdentifier(std::string const& typeIdentifier, FileCompletion completion)
{
    std::optional<Representation> chosen;
    {
        std::lock_guard lock(m_lock);
        for (auto const& representation : m_representations) {
            if (representation.fileURL && typeConformsTo(representation.typeIdentifier, typeIdentifier)) {
                chosen = representation;
                break;
            }
        }
    }
    if (!chosen) {
        OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([completion = std::move(completion), typeIdentifier] {
            if (completion)
                completion(std::nullopt, false, OsItemProviderDetail::loadError("no file representation of type " + typeIdentifier));
        });
        return false;
    }
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([chosen = *chosen, completion = std::move(completion)] {
        if (!completion)
            return;
        if (chosen.openInPlace) {
            if (!OsFileManager::defaultManager()->fileExistsAtPath(chosen.fileURL->filePath()))
                return completion(std::nullopt, false, OsItemProviderDetail::loadError("the offered file is gone"));
            return completion(chosen.fileURL, true, std::nullopt);
        }
        auto copy = OsItemProviderDetail::copyForReceiver(*chosen.fileURL);
        if (!copy)
            return completion(std::nullopt, false, copy.error());
        completion(*copy, false, std::nullopt);
    });
    return true;
}

void OsItemProvider::loadURLObject(std::function<void(std::optional<OsURL>, std::optional<OsError>)> completion)
{
    auto url = [&] {
        std::lock_guard lock(m_lock);
        return m_urlObject;
    }();
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([url, completion = std::move(completion)] {
        if (!completion)
            return;
        if (!url)
            return completion(std::nullopt, OsItemProviderDetail::loadError("no URL object"));
        completion(url, std::nullopt);
    });
}
