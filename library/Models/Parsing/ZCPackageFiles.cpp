#include "ZCPackageFiles.h"

#include "ZCEpubXmlParseHandler.h"

#include "OsZipArchive.h"

ZCPackageArchiveFiles::ZCPackageArchiveFiles(std::shared_ptr<OsZipArchive const> archive, std::string packageFolder)
    : m_archive(std::move(archive))
    , m_folder(std::move(packageFolder))
{
    if (m_folder.empty() || m_folder.back() != '/')
        m_folder += '/';
}

std::string ZCPackageArchiveFiles::memberName(std::string const& path) const
{
    if (path.size() <= m_folder.size() || path.compare(0, m_folder.size(), m_folder) != 0)
        return {};
    return path.substr(m_folder.size());
}

int32_t ZCPackageArchiveFiles::read(std::string const& path, OsData& out, uint64_t limit) const
{
    out.clear();
    auto name = memberName(path);
    auto const* entry = name.empty() || !m_archive ? nullptr : m_archive->entryNamed(name);
    if (!entry || entry->isDirectory() || entry->isSymbolicLink())
        return ZCEpubParseFileAccessFailed;
    if (entry->uncompressedSize > limit)
        return ZCEpubParseFileTooLarge;
    auto bytes = m_archive->dataForEntry(*entry, limit);
    if (!bytes)
        return ZCEpubParseFileAccessFailed;
    out = std::move(*bytes);
    return 0;
}

bool ZCPackageArchiveFiles::isFile(std::string const& path) const
{
    auto name = memberName(path);
    auto const* entry = name.empty() || !m_archive ? nullptr : m_archive->entryNamed(name);
    return entry && !entry->isDirectory() && !entry->isSymbolicLink();
}
