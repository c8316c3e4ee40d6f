#include "RDImportBookHelper.h"

#include "RDAssetUtilities.h"
#include "ZCEpubFolder.h"
#include "ZCPackageFiles.h"

#include "OsFileManager.h"

std::shared_ptr<RDImportBookHelper> RDImportBookHelper::helperForURL(OsURL const& url)
{
    if (!url.isFileURL())
        return nullptr;
    std::string path = url.filePath();
    bool isDirectory = false;
    if (!OsFileManager::defaultManager()->fileExistsAtPath(path, isDirectory))
        return nullptr;
    int16_t contentType = RDAssetUtilities::contentTypeForPath(path);
    auto helper = std::shared_ptr<RDImportBookHelper>(new RDImportBookHelper);
    helper->m_contentType = contentType;
    if (contentType == 3)
        return isDirectory ? nullptr : helper;
    if (contentType != 1 && contentType != 4)
        return nullptr;
    // An EPUB or rich-book package is read unpacked; a full parse checks the
    // whole package (container, package document, navigation), so that a
    // book no reader could open is refused here rather than at opening.
    if (!isDirectory)
        return nullptr;
    return helperForPackage(ZCEpubFolder::create(path, path), contentType);
}

std::shared_ptr<RDImportBookHelper> RDImportBookHelper::helperForArchive(std::shared_ptr<OsZipArchive const> const& archive,
    std::string const& packageFolder, int16_t contentType)
{
    if (!archive || packageFolder.empty() || (contentType != 1 && contentType != 4))
        return nullptr;
    auto files = std::make_shared<ZCPackageArchiveFiles>(archive, packageFolder);
    return helperForPackage(ZCEpubFolder::create(packageFolder, packageFolder, files), contentType);
}

std::shared_ptr<RDImportBookHelper> RDImportBookHelper::helperForPackage(std::shared_ptr<ZCEpubFolder> const& folder, int16_t contentType)
{
    if (folder->parse(0) != 0)
        return nullptr;
    auto helper = std::shared_ptr<RDImportBookHelper>(new RDImportBookHelper);
    helper->m_contentType = contentType;
    helper->m_title = folder->title();
    helper->m_author = folder->author();
    helper->m_language = folder->language();
    helper->m_pageProgression = folder->pageProgressionDirection().value_or("");
    return helper;
}

std::optional<std::string> RDImportBookHelper::metadataForKey(std::string const& key) const
{
    std::string const* value = nullptr;
    if (key == PLHelperStringMetadataTitleKey)
        value = &m_title;
    else if (key == PLHelperStringMetadataAuthorKey)
        value = &m_author;
    else if (key == PLHelperStringMetadataLanguageKey)
        value = &m_language;
    else if (key == PLHelperStringMetadataPageProgressionKey)
        value = &m_pageProgression;
    if (!value || value->empty())
        return std::nullopt;
    return *value;
}

void RDImportBookHelper::setMetadataForKey(std::string const& value, std::string const& key)
{
    if (!acceptsSetMetadata())
        return;
    if (key == PLHelperStringMetadataTitleKey)
        m_title = value;
    else if (key == PLHelperStringMetadataAuthorKey)
        m_author = value;
}
