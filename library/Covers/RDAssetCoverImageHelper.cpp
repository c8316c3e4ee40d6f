#include "RDAssetCoverImageHelper.h"

#include "PLPluginRegistry.h"
#include "ZCEpubFolder.h"

#include "OsLog.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace RDAssetCoverImageHelperDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "RDLibrary");
    return handle;
}

OsError error(int64_t code, std::string message)
{
    return OsError(RDAssetCoverImageDomain, code, std::move(message));
}
}

bool RDAssetCoverImageHelper::isImageData(OsData const& data)
{
    auto starts = [&](std::initializer_list<uint8_t> magic, size_t offset = 0) {
        if (data.size() < offset + magic.size())
            return false;
        return std::equal(magic.begin(), magic.end(), data.begin() + std::ptrdiff_t(offset));
    };
    return starts({ 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A }) || starts({ 0xFF, 0xD8, 0xFF }) || starts({ 'G', 'I', 'F', '8' })
        || (starts({ 'R', 'I', 'F', 'F' }) && starts({ 'W', 'E', 'B', 'P' }, 8));
}

OsResult<OsData> RDAssetCoverImageHelper::decodedFileCoverImage(std::string const& path)
{
    using RDAssetCoverImageHelperDetail::error;
    std::error_code code;
    auto size = std::filesystem::file_size(path, code);
    if (code || !std::filesystem::is_regular_file(path, code))
        return error(RDAssetCoverImageErrorUndecodable, "the cover file cannot be read");
    if (size > uint64_t(maximumCoverFileSize))
        return error(RDAssetCoverImageErrorUndecodable, "the cover file is larger than covers may be");
    std::ifstream file(path, std::ios::binary);
    OsData data(size);
    if (!file.read(reinterpret_cast<char*>(data.data()), std::streamsize(size)))
        return error(RDAssetCoverImageErrorUndecodable, "the cover file cannot be read");
    if (!isImageData(data))
        return error(RDAssetCoverImageErrorUndecodable, "the file is not an image");
    return data;
}

void RDEpubFolderThumbnailGenerator::generateBestRepresentationForRequest(OsURL const& url, double, double,
    std::function<void(std::optional<OsData>, std::optional<OsError>)> completion)
{
    std::error_code code;
    auto path = url.path();
    if (!url.isFileURL() || !std::filesystem::is_directory(path, code)) {
        completion(std::nullopt, OsError(RDAssetCoverImageDomain, 1, "no thumbnail for this kind of file"));
        return;
    }
    auto base = path.ends_with("/") ? path : path + "/";
    auto folder = ZCEpubFolder::create(base, {});
    // Metadata and manifest are enough to find the cover.
    auto href = folder && folder->parse(1) == 0 ? folder->copyCoverArtHref() : std::nullopt;
    if (!href) {
        completion(std::nullopt, OsError(RDAssetCoverImageDomain, 1, "the package names no cover"));
        return;
    }
    // The cover must lie inside the book's folder.
    auto root = std::filesystem::weakly_canonical(path, code);
    auto cover = std::filesystem::weakly_canonical(std::filesystem::path(folder->copyRootPath()) / *href, code);
    auto relative = cover.lexically_relative(root);
    if (code || relative.empty() || *relative.begin() == "..") {
        completion(std::nullopt, OsError(RDAssetCoverImageDomain, 1, "the cover lies outside the book"));
        return;
    }
    auto data = RDAssetCoverImageHelper::decodedFileCoverImage(cover.string());
    if (!data)
        completion(std::nullopt, data.error());
    else
        completion(*data, std::nullopt);
}

std::shared_ptr<RDAssetCoverImageHelper> RDAssetCoverImageHelper::sharedInstance()
{
    static auto const shared = initWithThumbnailGenerator(std::make_shared<RDEpubFolderThumbnailGenerator>(), PLPluginRegistry::sharedInstance());
    return shared;
}

std::shared_ptr<RDAssetCoverImageHelper> RDAssetCoverImageHelper::initWithThumbnailGenerator(std::shared_ptr<RDCoverThumbnailGenerating> generator,
    std::shared_ptr<PLPluginRegistry> registry)
{
    auto helper = std::shared_ptr<RDAssetCoverImageHelper>(new RDAssetCoverImageHelper);
    helper->m_thumbnailGenerator = std::move(generator);
    helper->m_pluginRegistry = std::move(registry);
    return helper;
}

void RDAssetCoverImageHelper::thumbnailGeneratorCoverImageFromURL(OsURL const& url, Completion completion)
{
    if (!m_thumbnailGenerator)
        return completion(std::nullopt, RDAssetCoverImageHelperDetail::error(1, "no thumbnail generator"));
    m_thumbnailGenerator->generateBestRepresentationForRequest(url, 2048, 2, std::move(completion));
}

void RDAssetCoverImageHelper::pluginRegistryCoverImageFromURL(OsURL const& url, Completion completion)
{
    auto plugin = m_pluginRegistry ? m_pluginRegistry->pluginForURL(url) : nullptr;
    auto helper = plugin ? plugin->helperForURL(url, {}) : nullptr;
    auto answer = [completion](std::optional<OsData> image) {
        if (image)
            completion(std::move(image), std::nullopt);
        else
            completion(std::nullopt, RDAssetCoverImageHelperDetail::error(RDAssetCoverImageErrorNoHelperImage, "the plug-in helper gave no cover"));
    };
    if (!helper)
        return answer(std::nullopt);
    if (helper->respondsToHelperCoverImageWithCompletion()) {
        helper->helperCoverImageWithCompletion(answer);
        return;
    }
    answer(helper->helperCoverImage());
}

void RDAssetCoverImageHelper::coverImageFromURL(OsURL const& url, Completion completion)
{
    auto const& log = RDAssetCoverImageHelperDetail::log();
    if (url.absoluteString().empty()) {
        log.error("RDAssetCoverImageHelper: Failed to get image because URL is nil");
        if (completion)
            completion(std::nullopt, RDAssetCoverImageHelperDetail::error(RDAssetCoverImageErrorNoURL, "no URL was given"));
        return;
    }
    std::weak_ptr<RDAssetCoverImageHelper> weak = std::static_pointer_cast<RDAssetCoverImageHelper>(shared_from_this());
    auto urlText = url.absoluteString();
    thumbnailGeneratorCoverImageFromURL(url, [weak, url, urlText, completion](std::optional<OsData> image, std::optional<OsError> error) {
        auto const& log = RDAssetCoverImageHelperDetail::log();
        if (image) {
            if (completion)
                completion(std::move(image), std::nullopt);
            return;
        }
        log.error("No cover from the thumbnail generator for {} ({}); trying the plug-in registry", OsHashed(urlText),
            error ? error->description() : std::string("no error"));
        auto self = weak.lock();
        if (!self)
            return;
        self->pluginRegistryCoverImageFromURL(url, [weak, url, urlText, completion](std::optional<OsData> image, std::optional<OsError> error) {
            auto const& log = RDAssetCoverImageHelperDetail::log();
            if (image) {
                if (completion)
                    completion(std::move(image), std::nullopt);
                return;
            }
            log.error("No cover from the plug-in registry for {} ({}); decoding the file", OsHashed(urlText),
                error ? error->description() : std::string("no error"));
            if (!weak.lock())
                return;
            auto decoded = decodedFileCoverImage(url.path());
            if (decoded) {
                if (completion)
                    completion(*decoded, std::nullopt);
                return;
            }
            log.error("No cover from the file decoder for {} ({}); giving up", OsHashed(urlText), decoded.error().description());
            if (completion)
                completion(std::nullopt, decoded.error());
        });
    });
}
