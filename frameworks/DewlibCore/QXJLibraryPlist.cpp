#include "QXJLibraryPlist.h"

#include "OsDeviceFolder.h"
#include "OsError.h"
#include "OsFileManager.h"
#include "OsPath.h"
#include "OsPropertyList.h"
#include "OsURL.h"

#include "OsAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace QXJLibraryPlistDetail {
constexpr char const* listFileName = "Books.plist";

char const* folderForKind(int64_t kind)
{
    switch (kind) {
    case 0: return "Synced Books";
    case 1: return "Books";
    case 2: return "Managed Books";
    case 3: return "Proofed Books";
    case 4: return "Shared Books";
    case 5: return "Sample Books";
    case 6: return "Stashed Samples";
    default: return nullptr;
    }
}

// The path with "." steps and doubled slashes removed; empty when it has a
// ".." step, which could lead out of the folder it is meant to stay in.
std::string normalizedPath(std::string const& path)
{
    std::string result;
    size_t start = 0;
    bool const absolute = !path.empty() && path[0] == '/';
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        auto component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return {};
        if (!result.empty() || absolute)
            result += '/';
        result += component;
    }
    return result;
}

bool isInside(std::string const& path, std::string const& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string pathFromURLOrPath(std::string const& urlOrPath)
{
    if (urlOrPath.rfind("file:", 0) == 0) {
        if (auto url = OsURL::parse(urlOrPath))
            return url->path();
    }
    return urlOrPath;
}
}

std::shared_ptr<QXJLibraryPlist> QXJLibraryPlist::libraryPlistWithKind(int64_t kind)
{
    if (!QXJLibraryPlistDetail::folderForKind(kind))
        return nullptr;
    return create(pathForKind(kind), directoryForKind(kind));
}

std::shared_ptr<QXJLibraryPlist> QXJLibraryPlist::create(std::string path, std::string directory)
{
    return std::shared_ptr<QXJLibraryPlist>(new QXJLibraryPlist(std::move(path), std::move(directory)));
}

std::string QXJLibraryPlist::purchasesRepositoryPath()
{
    return directoryForKind(1);
}

std::string QXJLibraryPlist::directoryForKind(int64_t kind)
{
    auto folder = QXJLibraryPlistDetail::folderForKind(kind);
    if (!folder)
        return {};
    return OsDeviceFolder::documentsPath() + "/" + folder;
}

std::string QXJLibraryPlist::pathForKind(int64_t kind)
{
    auto directory = directoryForKind(kind);
    return directory.empty() ? std::string() : directory + "/" + QXJLibraryPlistDetail::listFileName;
}

OsResult<std::optional<OsDictionary>> QXJLibraryPlist::read(bool filtered, std::string* checksum) const
{
    // The file's stamp is taken before its bytes: a change in between makes
    // the remembered digest miss, never match the wrong bytes.
    auto stamp = stampOfFile();
    std::optional<OsDictionary> known;
    {
        std::lock_guard lock(m_lock);
        if (stamp && m_knownContents && m_knownContents->first == *stamp && m_knownChecksum && m_knownChecksum->first == *stamp) {
            known = m_knownContents->second;
            if (checksum)
                *checksum = m_knownChecksum->second;
        }
    }
    if (known)
        return filteredContents(std::move(*known), filtered);
    auto bytes = OsReadFile(m_path);
    if (!bytes) {
        if (bytes.error().code() == ENOENT) {
            if (checksum)
                checksum->clear();
            return std::optional<OsDictionary>();
        }
        return bytes.error();
    }
    auto digest = checksumForData(*bytes);
    if (checksum)
        *checksum = digest;
    bool const unchanged = stamp && stampOfFile() == stamp;
    if (unchanged) {
        std::lock_guard lock(m_lock);
        m_knownChecksum.emplace(*stamp, digest);
        m_knownContents.reset();
    }
    if (bytes->empty())
        return std::optional<OsDictionary>();
    auto parsed = OsPropertyListParse(*bytes);
    if (!parsed)
        return OsError(OsPlatformError::Malformed, "The library list " + m_path + " is damaged: " + parsed.error().description());
    auto dictionary = parsed->ifDictionary();
    if (!dictionary)
        return OsError(OsPlatformError::Malformed, "The library list " + m_path + " is not a dictionary");
    auto books = dictionary->find(keyNameForBooksArray());
    if (books && !books->isArray())
        return OsError(OsPlatformError::Malformed, "The library list " + m_path + " has no valid book list");
    if (unchanged) {
        std::lock_guard lock(m_lock);
        if (m_knownChecksum && m_knownChecksum->first == *stamp)
            m_knownContents.emplace(*stamp, *dictionary);
    }
    return filteredContents(*dictionary, filtered);
}

OsResult<std::optional<OsDictionary>> QXJLibraryPlist::filteredContents(OsDictionary contents, bool filtered) const
{
    auto books = contents.find(keyNameForBooksArray());
    if (filtered && books) {
        auto deleted = deletedFiles();
        if (!deleted.empty()) {
            OsArray kept;
            for (auto const& entry : books->arrayValue()) {
                auto folder = folderNameFromPlistEntry(entry.ifDictionary());
                if (folder && deleted.contains(*folder))
                    continue;
                kept.push_back(entry);
            }
            contents.set(keyNameForBooksArray(), std::move(kept));
        }
    }
    return std::optional<OsDictionary>(std::move(contents));
}

OsResult<std::optional<OsDictionary>> QXJLibraryPlist::readContents(std::string* checksum) const { return read(true, checksum); }
OsResult<std::optional<OsDictionary>> QXJLibraryPlist::readUnfilteredContents() const { return read(false, nullptr); }

std::optional<OsDictionary> QXJLibraryPlist::contents() const
{
    auto contents = read(true, nullptr);
    return contents ? *contents : std::nullopt;
}

std::optional<OsDictionary> QXJLibraryPlist::unfilteredContents() const
{
    auto contents = read(false, nullptr);
    return contents ? *contents : std::nullopt;
}

OsStatus QXJLibraryPlist::writeContents(OsDictionary const& contents, std::string* checksum) const
{
    TRY(OsDeviceFolder::ensureFolder(OsPathParent(m_path)));
    auto bytes = TRY(OsPropertyListSerialize(OsValue(contents), OsPropertyListFormat::Binary));
    TRY(OsAtomicWriteFile(m_path, bytes));
    auto digest = checksumForData(bytes);
    auto stamp = stampOfFile();
    {
        std::lock_guard lock(m_lock);
        m_knownChecksum.reset();
        m_knownContents.reset();
        if (stamp) {
            m_knownChecksum.emplace(*stamp, digest);
            m_knownContents.emplace(*stamp, contents);
        }
    }
    if (checksum)
        *checksum = std::move(digest);
    return {};
}

std::optional<QXJLibraryPlist::FileStamp> QXJLibraryPlist::stampOfFile() const
{
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp { uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
        int64_t(info.st_mtim.tv_nsec), int64_t(info.st_ctim.tv_sec), int64_t(info.st_ctim.tv_nsec) };
}

std::string QXJLibraryPlist::checksumForData(OsData const& bytes)
{
    // Only tells whether the file changed: a 64-bit FNV-1a style hash, taken
    // eight bytes at a time, will do.
    uint64_t hash = 14695981039346656037ull;
    size_t const size = bytes.size();
    auto const* data = reinterpret_cast<unsigned char const*>(bytes.data());
    size_t index = 0;
    for (; index + 8 <= size; index += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + index, 8);
        hash ^= word;
        hash *= 1099511628211ull;
        hash ^= hash >> 29;
    }
    for (; index < size; ++index) {
        hash ^= data[index];
        hash *= 1099511628211ull;
    }
    hash ^= size;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string QXJLibraryPlist::calculateChecksum() const
{
    auto stamp = stampOfFile();
    if (!stamp)
        return {};
    {
        std::lock_guard lock(m_lock);
        if (m_knownChecksum && m_knownChecksum->first == *stamp)
            return m_knownChecksum->second;
    }
    auto bytes = OsReadFile(m_path);
    if (!bytes)
        return {};
    auto digest = checksumForData(*bytes);
    if (stampOfFile() == stamp) {
        std::lock_guard lock(m_lock);
        m_knownChecksum.emplace(*stamp, digest);
    }
    return digest;
}

void QXJLibraryPlist::addDeletedFiles(std::set<std::string> const& folders)
{
    std::lock_guard lock(m_lock);
    m_deletedFiles.insert(folders.begin(), folders.end());
}

void QXJLibraryPlist::removeDeletedPaths(std::vector<std::string> const& folders)
{
    std::lock_guard lock(m_lock);
    for (auto const& folder : folders)
        m_deletedFiles.erase(folder);
}

std::set<std::string> QXJLibraryPlist::deletedFiles() const
{
    std::lock_guard lock(m_lock);
    return m_deletedFiles;
}

std::string QXJLibraryPlist::fullPathForFolderName(std::string const& folder) const
{
    if (folder.empty())
        return {};
    bool const absolute = folder[0] == '/' || folder.rfind(m_directory + "/", 0) == 0;
    auto path = QXJLibraryPlistDetail::normalizedPath(absolute ? folder : m_directory + "/" + folder);
    if (path.empty())
        return {};
    // A book lies in the list's folder, or somewhere in the device folder for
    // lists that name absolute paths; nothing an entry says leads elsewhere.
    if (QXJLibraryPlistDetail::isInside(path, m_directory) || QXJLibraryPlistDetail::isInside(path, OsDeviceFolder::rootPath()))
        return path;
    return {};
}

std::vector<OsValue> QXJLibraryPlist::booksArrayFromPlistEntry(OsDictionary const& contents)
{
    auto books = contents.find(keyNameForBooksArray());
    if (!books || !books->isArray())
        return {};
    return books->arrayValue();
}

std::optional<OsDictionary> QXJLibraryPlist::entryForAssetID(std::string const& assetID, OsDictionary const& contents) const
{
    if (assetID.empty())
        return std::nullopt;
    for (auto const& value : booksArrayFromPlistEntry(contents)) {
        auto entry = value.ifDictionary();
        if (entry && assetIDFromPlistEntry(entry, {}) == assetID)
            return *entry;
    }
    return std::nullopt;
}

std::optional<OsDictionary> QXJLibraryPlist::entryForAssetURL(std::string const& urlOrPath, OsDictionary const& contents) const
{
    auto wanted = QXJLibraryPlistDetail::normalizedPath(QXJLibraryPlistDetail::pathFromURLOrPath(urlOrPath));
    if (wanted.empty())
        return std::nullopt;
    for (auto const& value : booksArrayFromPlistEntry(contents)) {
        auto entry = value.ifDictionary();
        if (!entry)
            continue;
        auto folder = folderNameFromPlistEntry(entry);
        if (folder && !folder->empty() && fullPathForFolderName(*folder) == wanted)
            return *entry;
    }
    return std::nullopt;
}

std::string QXJLibraryPlist::lookupAssetURLStringFromAssetID(std::string const& assetID, OsDictionary const& contents) const
{
    auto entry = entryForAssetID(assetID, contents);
    if (!entry)
        return {};
    return folderNameFromPlistEntry(&*entry).value_or(std::string());
}

std::optional<std::string> QXJLibraryPlist::stringForKey(OsDictionary const* entry, std::string_view key)
{
    if (!entry)
        return std::nullopt;
    auto value = entry->find(key);
    if (!value)
        return std::nullopt;
    if (auto string = value->ifString())
        return *string;
    if (value->isInteger())
        return std::to_string(value->integerValue());
    return std::nullopt;
}

std::optional<std::string> QXJLibraryPlist::assetIDFromPlistEntry(OsDictionary const* entry, std::string const&)
{
    for (auto key : { keyNameForAssetID(), keyNameForStoreId(), keyNameForUniqueId() }) {
        auto value = stringForKey(entry, key);
        if (value && value->size() >= 2)
            return value;
    }
    return std::nullopt;
}

namespace QXJLibraryPlistDetail {
bool flag(OsDictionary const* entry, std::string_view key)
{
    if (!entry)
        return false;
    auto value = entry->find(key);
    return value && value->boolValue();
}
}

std::optional<std::string> QXJLibraryPlist::folderNameFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForPath()); }
std::optional<std::string> QXJLibraryPlist::backupFolderNameFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForBackupPath()); }
std::optional<std::string> QXJLibraryPlist::storeIdFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForStoreId()); }
std::optional<std::string> QXJLibraryPlist::uniqueIdFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForUniqueId()); }
std::optional<std::string> QXJLibraryPlist::temporaryItemIdentifierFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForTemporaryItemIdentifier()); }
std::optional<std::string> QXJLibraryPlist::permlinkFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForPermlink()); }
std::optional<std::string> QXJLibraryPlist::authorFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForAuthor()); }
std::optional<std::string> QXJLibraryPlist::sortAuthorFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForSortAuthor()); }
std::optional<std::string> QXJLibraryPlist::titleFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForTitle()); }
std::optional<std::string> QXJLibraryPlist::sortTitleFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForSortTitle()); }
std::optional<std::string> QXJLibraryPlist::genreFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForGenre()); }
std::optional<std::string> QXJLibraryPlist::humanReadablePublicationVersionFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForHumanReadablePublicationVersion()); }
std::optional<std::string> QXJLibraryPlist::storePlaylistIdFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForStorePlaylistId()); }
std::optional<std::string> QXJLibraryPlist::packageIdentifierFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, "packageIdentifier"); }
std::optional<std::string> QXJLibraryPlist::pageProgressionFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForPageProgression()); }
std::optional<std::string> QXJLibraryPlist::languageFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForLanguage()); }
std::optional<std::string> QXJLibraryPlist::coverWritingModeFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForCoverWritingMode()); }
std::optional<std::string> QXJLibraryPlist::coverPathFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForCoverPath()); }
std::optional<std::string> QXJLibraryPlist::scrollDirectionFromPlistEntry(OsDictionary const* entry) { return stringForKey(entry, keyNameForScrollDirection()); }

bool QXJLibraryPlist::isSampleFromPlistEntry(OsDictionary const* entry) { return QXJLibraryPlistDetail::flag(entry, keyNameForIsSample()); }
bool QXJLibraryPlist::isProofedAssetFromPlistEntry(OsDictionary const* entry) { return QXJLibraryPlistDetail::flag(entry, keyNameForProofedAsset()); }
bool QXJLibraryPlist::isEphemeralFromPlistEntry(OsDictionary const* entry) { return QXJLibraryPlistDetail::flag(entry, keyNameForIsEphemeral()); }
bool QXJLibraryPlist::isSupplementalContentFromPlistEntry(OsDictionary const* entry) { return QXJLibraryPlistDetail::flag(entry, keyNameForSupplementalContent()); }

std::optional<bool> QXJLibraryPlist::isExplicitContentFromPlistEntry(OsDictionary const* entry)
{
    if (!entry)
        return std::nullopt;
    auto value = entry->find(keyNameForExplicitContent());
    if (!value || !value->isNumber())
        return std::nullopt;
    return value->boolValue();
}

int64_t QXJLibraryPlist::publicationVersionFromPlistEntry(OsDictionary const* entry)
{
    auto value = publicationVersionNumberFromPlistEntry(entry);
    if (value.isNumber())
        return value.integerValue();
    if (auto text = value.ifString()) {
        try {
            return std::stoll(*text);
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

OsValue QXJLibraryPlist::publicationVersionNumberFromPlistEntry(OsDictionary const* entry)
{
    if (!entry)
        return {};
    auto value = entry->find(keyNameForPublicationVersion());
    return value ? *value : OsValue();
}

std::optional<OsDate> QXJLibraryPlist::importDateFromPlistEntry(OsDictionary const* entry)
{
    if (!entry)
        return std::nullopt;
    auto value = entry->find(keyNameForImportDate());
    if (!value || !value->ifDate())
        return std::nullopt;
    return *value->ifDate();
}

bool QXJLibraryPlist::qxjIsDefaultWritingMode(std::string const& mode)
{
    return mode.empty() || mode == "default" || mode == "horizontal-tb";
}
