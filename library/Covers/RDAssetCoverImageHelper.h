#pragma once

#include "RDAssetCoverImageHelping.h"

#include "OsObject.h"
#include "OsResult.h"

#include <cstdint>
#include <memory>

class PLPluginRegistry;

inline constexpr char const* RDAssetCoverImageDomain = "RDAssetCoverImageDomain";
enum RDAssetCoverImageError : int64_t { RDAssetCoverImageErrorNoURL = 1000, RDAssetCoverImageErrorNoHelperImage = 1001, RDAssetCoverImageErrorUndecodable = 1002 };

// The file-thumbnail generator as the cover helper asks it: the best
// representation of the file at that size (points) and scale, answered once on
// any thread.
class RDCoverThumbnailGenerating {
public:
    virtual ~RDCoverThumbnailGenerating() = default;
    virtual void generateBestRepresentationForRequest(OsURL const& url, double sizePoints, double scale,
        std::function<void(std::optional<OsData>, std::optional<OsError>)> completion) = 0;
};

// Thumbnails of books kept as folders of an EPUB package: the package's cover
// image file.
class RDEpubFolderThumbnailGenerator : public RDCoverThumbnailGenerating {
public:
    void generateBestRepresentationForRequest(OsURL const& url, double sizePoints, double scale,
        std::function<void(std::optional<OsData>, std::optional<OsError>)> completion) override;
};

// The cover of a book file: the thumbnail generator, then the reader plug-in
// that handles the file, then the file itself as an image.
class RDAssetCoverImageHelper : public OsObject, public RDAssetCoverImageHelping {
public:
    // Cover files larger than this are not read.
    static constexpr int64_t maximumCoverFileSize = 32 * 1024 * 1024;

    // The process's helper: package covers of EPUB folders and the shared
    // plug-in registry.
    static std::shared_ptr<RDAssetCoverImageHelper> sharedInstance();
    static std::shared_ptr<RDAssetCoverImageHelper> initWithThumbnailGenerator(std::shared_ptr<RDCoverThumbnailGenerating> generator,
        std::shared_ptr<PLPluginRegistry> registry);

    std::shared_ptr<RDCoverThumbnailGenerating> thumbnailGenerator() const { return m_thumbnailGenerator; }
    std::shared_ptr<PLPluginRegistry> pluginRegistry() const { return m_pluginRegistry; }

    void coverImageFromURL(OsURL const& url, std::function<void(std::optional<OsData>, std::optional<OsError>)> completion) override;

    // Reads an image file (at most maximumCoverFileSize bytes) and checks that
    // it holds an image the platform decodes (PNG, JPEG, GIF, WebP).
    static OsResult<OsData> decodedFileCoverImage(std::string const& path);
    // Whether the data starts as an image of a format the platform decodes.
    static bool isImageData(OsData const&);

    std::string className() const override { return "RDAssetCoverImageHelper"; }

private:
    RDAssetCoverImageHelper() = default;
    using Completion = std::function<void(std::optional<OsData>, std::optional<OsError>)>;
    void thumbnailGeneratorCoverImageFromURL(OsURL const& url, Completion completion);
    void pluginRegistryCoverImageFromURL(OsURL const& url, Completion completion);

    std::shared_ptr<RDCoverThumbnailGenerating> m_thumbnailGenerator;
    std::shared_ptr<PLPluginRegistry> m_pluginRegistry;
};
