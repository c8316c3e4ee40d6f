#pragma once

#include "RDReadableFormat.h"
#include "ZCEpubOpfParser.h"
#include "ZCPackageFiles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Reads one unpacked EPUB package (a folder): checks the mimetype file, then
// reads the container, the package document, the display options, the
// encryption declarations and the navigation file, in that order. Every path
// the package names is confined to the package folder; one that leaves it is
// refused (the package fails with −50 for the package document or the
// navigation file; a manifest item or navigation target that leaves it is
// dropped).
class ZCEpubFolder : public RDReadableFormat {
public:
    static std::shared_ptr<ZCEpubFolder> create(std::string basePath, std::string perUserBasePath);
    // A package whose files are read from `files` (a package still in its
    // archive, say) as if it lay unpacked at basePath.
    static std::shared_ptr<ZCEpubFolder> create(std::string basePath, std::string perUserBasePath, std::shared_ptr<ZCPackageFiles const> files);
    ~ZCEpubFolder() override;

    void setPlatform(ZCEpubPlatformDescription);
    ZCEpubPlatformDescription platform() const { return m_platform; }

    // Mode 0 reads everything; another mode stops after the metadata,
    // manifest and display options. 0 on success, else a package parser code.
    int32_t parse(int32_t mode = 0) override;

    bool isMimeCorrect() const;
    static bool isMimeCorrect(std::string_view folderPath, std::optional<std::string_view> expected = std::nullopt);
    static bool isMimetypeFileContentsValid(std::string_view data, std::optional<std::string_view> expected = std::nullopt);

    std::string defaultExtension() const override { return "epub"; }
    uint32_t countDocumentsInManifest() const override;
    std::optional<OsDictionary> copyDocumentInfoFromManifest(uint32_t index) const override;
    std::optional<OsDictionary> copyDocumentInfoFromManifestItemRef(std::string const& itemId) const override;
    uint32_t countDocumentsInReadingOrder() const override;
    std::optional<std::string> copyDocumentHrefFromReadingOrder(uint32_t index) const override;
    std::optional<bool> copyIsLinearFromReadingOrder(uint32_t index) const override;
    std::optional<std::string> copyFirstDocumentHref() const override;
    std::optional<std::string> copyStartPageHref() const override;
    std::optional<std::string> copyCoverArtHref() const override;
    std::optional<std::string> copyTocPageHref() const override;
    OsDictionary const* displayOptions() const override { return m_displayOptions ? &*m_displayOptions : nullptr; }
    std::string copyRootPath() const override;

    std::string copyOPFPath() const { return m_opfPath; }
    std::string copyNCXPath() const { return m_ncxPath; }
    std::optional<std::string> const& copyTocTitle() const { return m_tocTitle; }
    std::optional<OsDictionary> const& copyTocCfiToIdMap() const { return m_tocCfiToIdMap; }
    std::optional<std::string> copyMimeFromDocumentHref(std::string const& unescapedHref) const;
    std::string const& packageDocumentDirectory() const { return m_opfDirectory; }
    int32_t firstChapterQuality() const { return m_firstChapterQuality; }

    // Manifest collections (empty before a parse).
    OsArray const& manifest() const { return m_manifest; }
    OsDictionary const& manifestById() const { return m_manifestById; }
    OsDictionary const& manifestByHref() const { return m_manifestByHref; }
    OsArray const& readingOrder() const { return m_readingOrder; }

    // Encryption declarations: manifest-relative unescaped href →
    // {"encryptionAlgorithm", "compressionAlgorithm"}; absent without
    // "META-INF/encryption.xml".
    std::optional<OsDictionary> const& encryptionInfo() const { return m_encryptionInfo; }

    // The absolute path of a manifest-relative unescaped href (fragment
    // ignored), or nothing when it would leave the package. Use it for every
    // file the package names before opening it.
    std::optional<std::string> copyPathForHref(std::string_view unescapedHref) const;

    // Accessors of the package document (absent / −1 before a parse).
    int32_t spineIndexInPackage() const;
    std::optional<std::string> dcTermsContributor() const;
    std::optional<std::string> dcTermsModified() const;
    std::optional<std::string> mediaActiveClass() const;
    std::optional<std::string> readingDirection() const;
    std::optional<std::string> pageProgressionDirection() const;
    std::optional<std::string> coverWritingMode() const;
    std::optional<std::string> scrollDirection() const;
    std::optional<std::string> ebpajGuideVersion() const;
    std::shared_ptr<ZCEpubOpfParser const> opfParser() const { return m_opfParser; }

private:
    ZCEpubFolder(std::string basePath, std::string perUserBasePath);

    bool isFixedLayoutForAllEntries() const;
    // Paths of the package: resolved and confined (links looked at only
    // where the files may hold them), tested and parsed from m_files.
    std::optional<std::string> resolve(std::string_view relativeFolder, std::string_view relativePath) const;
    bool isPackageFile(std::string const& path) const;
    int32_t parseFile(ZCEpubXmlParseHandler&, std::string const& path) const;
    bool hrefStaysInside(std::string_view unescapedHref) const;
    void readDisplayOptions();
    void readEncryptionInfo();
    void confineNavigationTargets(std::shared_ptr<ZCNavPoint> const& root) const;
    std::optional<std::string> manifestHrefWithMediaType(std::optional<std::string> const& href) const;

    std::optional<std::string> m_firstDocumentHref;
    std::optional<std::string> m_readerStartPageHref;
    OsDictionary m_manifestById;
    OsDictionary m_manifestByHref;
    OsArray m_manifest;
    OsArray m_readingOrder;
    std::shared_ptr<ZCEpubOpfParser> m_opfParser;
    std::optional<std::string> m_navigationFirstChapterHref;
    int32_t m_firstChapterQuality { 0 };
    std::optional<std::string> m_navigationStartPageHref;
    ZCEpubPlatformDescription m_platform { ZCEpubPlatformAll };
    std::optional<std::string> m_tocPageHref;
    std::optional<std::string> m_tocTitle;
    std::optional<OsDictionary> m_tocCfiToIdMap;
    std::string m_opfDirectory;
    std::string m_opfPath;
    std::string m_ncxPath;
    std::optional<OsDictionary> m_displayOptions;
    std::optional<OsDictionary> m_encryptionInfo;
    std::shared_ptr<ZCPackageFiles const> m_files;
};
