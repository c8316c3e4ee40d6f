#include "HXCacheManager.h"

#include "HXURLSchemeHandling.h"
#include "RDGenericBookCover.h"

#include "OsDeviceFolder.h"
#include "OsDigest.h"
#include "OsFileManager.h"
#include "OsGraphicsContext.h"
#include "OsJSON.h"
#include "OsLog.h"

#include <algorithm>
#include <atomic>
#include <cmath>

std::shared_ptr<HXCacheManager> HXCacheManager::defaultCacheManager()
{
    static std::shared_ptr<HXCacheManager> shared = create();
    return shared;
}

std::shared_ptr<HXCacheManager> HXCacheManager::create()
{
    return std::shared_ptr<HXCacheManager>(new HXCacheManager);
}

void HXCacheManager::addURLs(std::map<std::string, std::string> const& urls, int64_t priority, int64_t quality,
    std::optional<OsDate> expiresAfter)
{
    std::lock_guard lock(m_lock);
    for (auto const& [identifier, url] : urls) {
        if (identifier.empty() || url.empty())
            continue;
        auto found = m_registrations.find(identifier);
        if (found != m_registrations.end() && found->second.quality > quality)
            continue;
        m_registrations[identifier] = Registration { url, priority, quality, expiresAfter };
    }
}

void HXCacheManager::removeURLs(std::map<std::string, std::string> const& urls, int64_t, int64_t quality)
{
    std::lock_guard lock(m_lock);
    for (auto const& [identifier, url] : urls) {
        auto found = m_registrations.find(identifier);
        if (found != m_registrations.end() && found->second.quality == quality && found->second.url == url)
            m_registrations.erase(found);
    }
}

std::optional<HXCacheManager::Registration> HXCacheManager::registrationForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_registrations.find(identifier);
    if (found == m_registrations.end())
        return std::nullopt;
    return found->second;
}

void HXCacheManager::addCGImage(OsData image, std::string const& identifier, int64_t priority, int64_t quality)
{
    if (identifier.empty() || image.empty())
        return;
    std::lock_guard lock(m_lock);
    auto found = m_images.find(identifier);
    if (found != m_images.end() && found->second.quality > quality)
        return;
    m_images[identifier] = Image { std::move(image), priority, quality };
}

std::optional<HXCacheManager::Image> HXCacheManager::imageForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_images.find(identifier);
    if (found == m_images.end())
        return std::nullopt;
    return found->second;
}

namespace HXCacheManagerDetail {
OsLog const& imageCacheLog()
{
    static OsLog const handle("com.kestrane.Folira", "HXImageCache");
    return handle;
}

OsImageDecodeLimits coverLimits()
{
    OsImageDecodeLimits limits;
    limits.maxBytes = HXCacheManager::maximumStoredCoverBytes;
    limits.maxPixels = 40'000'000;
    return limits;
}
}

OsDispatchQueueRef HXCacheManager::queue() const
{
    std::lock_guard lock(m_lock);
    if (!m_queue)
        m_queue = OsDispatchQueue::createSerial("HXCacheManager.queue", OsQoSClass::UserInitiated);
    return m_queue;
}

void HXCacheManager::waitUntilIdle()
{
    queue()->sync([] { });
}

void HXCacheManager::setProtocolHandler(std::shared_ptr<HXURLSchemeHandling> handler)
{
    std::lock_guard lock(m_lock);
    m_protocolHandler = std::move(handler);
}

void HXCacheManager::setGenericCoverInfoProvider(std::function<std::optional<HXGenericCoverInfo>(std::string const&)> provider)
{
    std::lock_guard lock(m_lock);
    m_genericCoverInfo = std::move(provider);
}

std::string HXCacheManager::cacheFolder() const
{
    std::lock_guard lock(m_lock);
    return m_cacheFolder.empty() ? OsDeviceFolder::cachesPath() + "/HXCoverCache" : m_cacheFolder;
}

void HXCacheManager::setCacheFolder(std::string folder)
{
    std::lock_guard lock(m_lock);
    m_cacheFolder = std::move(folder);
}

std::string HXCacheManager::fileBaseForIdentifier(std::string const& identifier) const
{
    // A digest: an identifier from a book or a store never names a path.
    return cacheFolder() + "/" + OsHexString(OsDigest(OsDigestAlgorithm::SHA1, std::string_view(identifier)));
}

std::optional<std::string> HXCacheManager::storedFilePathForIdentifier(std::string const& identifier) const
{
    if (identifier.empty())
        return std::nullopt;
    auto path = fileBaseForIdentifier(identifier) + ".png";
    if (!OsFileManager::defaultManager()->fileExistsAtPath(path))
        return std::nullopt;
    return path;
}

std::optional<HXCoverMetadata> HXCacheManager::metadataForIdentifier(std::string const& identifier) const
{
    if (identifier.empty())
        return std::nullopt;
    auto contents = OsFileManager::defaultManager()->contentsAtPath(fileBaseForIdentifier(identifier) + ".json");
    if (!contents || contents->size() > 64 * 1024)
        return std::nullopt;
    auto parsed = OsJSONParse(std::string_view(reinterpret_cast<char const*>(contents->data()), contents->size()));
    if (!parsed || !parsed->isDictionary())
        return std::nullopt;
    auto const& d = parsed->dictionaryValue();
    if (d["identifier"].stringValue() != identifier)
        return std::nullopt;
    HXCoverMetadata metadata;
    if (d["aspect"].isNumber() && d["aspect"].realValue() > 0)
        metadata.intrinsicAspectRatio = d["aspect"].realValue();
    return metadata;
}

void HXCacheManager::fetchMetadataForIdentifier(std::string const& identifier, std::function<void(std::optional<HXCoverMetadata>)> completion)
{
    queue()->async([self = sharedAs<HXCacheManager>(), identifier, completion = std::move(completion)] {
        if (completion)
            completion(self->metadataForIdentifier(identifier));
    });
}

std::optional<BICDescribedImage> HXCacheManager::storedImage(std::string const& identifier) const
{
    using namespace HXCacheManagerDetail;
    if (auto memory = imageForIdentifier(identifier)) {
        if (auto decoded = OsImage::imageWithData(memory->data, 1, coverLimits())) {
            BICDescribedImage result;
            result.identifier = identifier;
            result.image = *decoded;
            result.quality = memory->quality;
            result.priority = memory->priority;
            result.size = decoded->size();
            result.filePath = storedFilePathForIdentifier(identifier).value_or("");
            return result;
        }
    }
    auto path = storedFilePathForIdentifier(identifier);
    if (!path)
        return std::nullopt;
    auto decoded = OsImage::imageWithContentsOfFile(*path, coverLimits());
    if (!decoded) {
        imageCacheLog().error("A stored cover could not be read: {}", decoded.error().description());
        return std::nullopt;
    }
    BICDescribedImage result;
    result.identifier = identifier;
    result.image = *decoded;
    result.filePath = *path;
    result.size = decoded->size();
    auto contents = OsFileManager::defaultManager()->contentsAtPath(fileBaseForIdentifier(identifier) + ".json");
    if (contents)
        if (auto parsed = OsJSONParse(std::string_view(reinterpret_cast<char const*>(contents->data()), contents->size())); parsed && parsed->isDictionary())
            result.quality = parsed->dictionaryValue()["quality"].integerValue();
    return result;
}

void HXCacheManager::store(BICDescribedImage const& image)
{
    using namespace HXCacheManagerDetail;
    if (image.identifier.empty() || !image.image || image.image->isEmpty())
        return;
    if (auto existing = storedImage(image.identifier); existing && existing->quality > image.quality)
        return;
    auto png = image.image->pngData();
    if (!png || png->size() > maximumStoredCoverBytes)
        return;
    auto folder = cacheFolder();
    if (!OsDeviceFolder::ensureFolder(folder))
        return;
    auto base = fileBaseForIdentifier(image.identifier);
    auto size = image.image->size();
    OsDictionary metadata { { "identifier", image.identifier }, { "quality", image.quality }, { "version", versionForIdentifier(image.identifier) } };
    if (size.width > 0)
        metadata.set("aspect", OsValue(size.height / size.width));
    auto json = OsJSONSerialize(OsValue(metadata));
    auto files = OsFileManager::defaultManager();
    if (!files->createFileAtPath(base + ".png", *png) || !json)
        return;
    files->createFileAtPath(base + ".json", OsData(json->begin(), json->end()));
    std::lock_guard lock(m_lock);
    m_images.erase(image.identifier);
}

void HXCacheManager::addDescribedImages(std::vector<BICDescribedImage> const& images)
{
    queue()->async([self = sharedAs<HXCacheManager>(), images] {
        for (auto const& image : images)
            self->store(image);
    });
}

BICDescribedImage HXCacheManager::fitted(BICDescribedImage result, OsSize size)
{
    if (!result.image || size.width <= 0 || size.height <= 0)
        return result;
    auto pixels = OsSize { double(result.image->pixelWidth()), double(result.image->pixelHeight()) };
    if (pixels.width <= size.width && pixels.height <= size.height)
        return result;
    double factor = std::min(size.width / pixels.width, size.height / pixels.height);
    OsSize target { std::max(1.0, std::floor(pixels.width * factor)), std::max(1.0, std::floor(pixels.height * factor)) };
    OsImageContext context(target, 1, false);
    context.context().drawImage(*result.image, { { 0, 0 }, target });
    result.image = context.image();
    result.size = target;
    return result;
}

std::optional<BICDescribedImage> HXCacheManager::genericImage(BICDescribedImage const& request) const
{
    std::function<std::optional<HXGenericCoverInfo>(std::string const&)> provider;
    {
        std::lock_guard lock(m_lock);
        provider = m_genericCoverInfo;
    }
    auto info = provider ? provider(request.identifier) : std::nullopt;
    if (!info)
        return std::nullopt;
    OsSize size = request.size.width > 0 && request.size.height > 0 ? request.size : OsSize { 400, 600 };
    auto layout = RDGenericBookCoverLayoutFromLanguageAndVerticality(info->language, info->vertical);
    auto image = RDGenericBookCoverTemplateNameValid(info->templateName)
        ? RDGenericBookCoverCreateImageWithTemplate(info->title, info->author, 1, info->rightToLeft, layout, info->templateName, size)
        : RDGenericBookCoverCreateImageWithItemIDAndLayout(info->title, info->author, 1, info->rightToLeft, request.identifier, layout, size);
    if (!image)
        return std::nullopt;
    BICDescribedImage result;
    result.identifier = request.identifier;
    result.image = *image;
    result.size = size;
    result.isGeneric = true;
    result.quality = 100;
    return result;
}

void HXCacheManager::fetchCGImageFor(BICDescribedImage const& image, BICDescribedImage const& request, double timeOut, bool,
    FetchCompletion completion)
{
    using namespace HXCacheManagerDetail;
    auto self = sharedAs<HXCacheManager>();
    auto answered = std::make_shared<std::atomic<bool>>(false);
    // Exactly once, on the cache's queue.
    auto finish = [answered, completion = std::move(completion)](std::optional<BICDescribedImage> result) {
        if (answered->exchange(true))
            return;
        if (completion)
            completion(std::move(result));
    };
    queue()->async([self, image, request, timeOut, finish] {
        if (auto stored = self->storedImage(image.identifier))
            return finish(fitted(*stored, request.size));
        auto registration = self->registrationForIdentifier(image.identifier);
        std::shared_ptr<HXURLSchemeHandling> handler;
        {
            std::lock_guard lock(self->m_lock);
            handler = self->m_protocolHandler;
        }
        if (!registration || !handler || !handler->canFetchCoverForURL(registration->url)) {
            auto generic = self->genericImage(request);
            return finish(generic ? std::optional(fitted(*generic, request.size)) : std::nullopt);
        }
        auto settled = std::make_shared<std::atomic<bool>>(false);
        self->queue()->after(OsSeconds(timeOut > 0 ? timeOut : 30), [self, request, finish, settled] {
            if (settled->exchange(true))
                return;
            imageCacheLog().error("Time out fetching the cover of {}", request.identifier);
            auto generic = self->genericImage(request);
            finish(generic ? std::optional(fitted(*generic, request.size)) : std::nullopt);
        });
        auto quality = registration->quality;
        handler->fetchCoverForURL(registration->url, [self, request, finish, settled, quality](std::optional<OsData> data) {
            self->queue()->async([self, request, finish, settled, quality, data = std::move(data)] {
                std::optional<BICDescribedImage> fetched;
                if (data) {
                    if (auto decoded = OsImage::imageWithData(*data, 1, coverLimits())) {
                        BICDescribedImage result;
                        result.identifier = request.identifier;
                        result.image = *decoded;
                        result.quality = quality;
                        result.size = decoded->size();
                        // A late answer still fills the cache for the next request.
                        self->store(result);
                        result.filePath = self->storedFilePathForIdentifier(request.identifier).value_or("");
                        fetched = result;
                    } else {
                        imageCacheLog().error("A fetched cover could not be decoded: {}", decoded.error().description());
                    }
                }
                if (settled->exchange(true))
                    return;
                if (!fetched)
                    fetched = self->genericImage(request);
                finish(fetched ? std::optional(fitted(*fetched, request.size)) : std::nullopt);
            });
        });
    });
}

void HXCacheManager::fetchDescribedImageWithFileURLForImage(BICDescribedImage const& image, FetchCompletion completion)
{
    auto self = sharedAs<HXCacheManager>();
    fetchCGImageFor(image, image, 30, true, [self, completion = std::move(completion)](std::optional<BICDescribedImage> result) {
        if (result && !result->isGeneric && result->filePath.empty())
            result->filePath = self->storedFilePathForIdentifier(result->identifier).value_or("");
        if (completion)
            completion(std::move(result));
    });
}

void HXCacheManager::setImageColor(OsColor color, std::string const& identifier)
{
    std::lock_guard lock(m_lock);
    m_colors[identifier] = color;
}

std::optional<OsColor> HXCacheManager::imageColorForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_colors.find(identifier);
    return found == m_colors.end() ? std::nullopt : std::optional(found->second);
}

void HXCacheManager::incrementVersionForIdentifiers(std::set<std::string> const& identifiers)
{
    queue()->async([self = sharedAs<HXCacheManager>(), identifiers] {
        for (auto const& identifier : identifiers) {
            {
                std::lock_guard lock(self->m_lock);
                ++self->m_versions[identifier];
                self->m_images.erase(identifier);
            }
            auto base = self->fileBaseForIdentifier(identifier);
            OsFileManager::defaultManager()->removeItemAtPath(base + ".png");
            OsFileManager::defaultManager()->removeItemAtPath(base + ".json");
        }
    });
}

int64_t HXCacheManager::versionForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_versions.find(identifier);
    return found == m_versions.end() ? 0 : found->second;
}
