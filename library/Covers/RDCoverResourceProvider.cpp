#include "RDCoverResourceProvider.h"

#include "HXCacheManager.h"
#include "LYUTransaction.h"

#include "OsLog.h"
#include "OsScreen.h"

#include <cmath>
#include <mutex>

namespace RDCoverResourceProviderDetail {
OsLog const& imageCacheLog()
{
    static OsLog const handle("com.kestrane.Folira", "HXImageCache");
    return handle;
}

double mainScreenScaleFactor()
{
    auto screen = OsScreen::mainScreen();
    return screen ? screen->scale() : 1;
}

OsValue sizeValue(OsSize size)
{
    return OsValue(OsArray { OsValue(size.width), OsValue(size.height) });
}
}

std::shared_ptr<RDCoverResource> RDCoverResource::initWithQueue(OsDispatchQueueRef queue, OsDispatchQueueRef notifyQueue, std::string assetID,
    OsSize naturalSize, double contentsScale, std::optional<double> intrinsicAspectRatio, std::shared_ptr<HXCacheManager> cache)
{
    auto resource = std::shared_ptr<RDCoverResource>(new RDCoverResource);
    resource->m_queue = std::move(queue);
    resource->m_notifyQueue = std::move(notifyQueue);
    resource->m_assetID = std::move(assetID);
    resource->m_naturalSize = naturalSize;
    resource->m_contentsScale = contentsScale;
    resource->m_cache = cache ? std::move(cache) : HXCacheManager::defaultCacheManager();
    if (intrinsicAspectRatio && *intrinsicAspectRatio > 0) {
        resource->m_intrinsicSize = { 100, 100 * *intrinsicAspectRatio };
        resource->m_hasIntrinsic = true;
    }
    return resource;
}

RDCoverResource::~RDCoverResource()
{
    // Dropping the image needs no wait on the queue: nothing else holds the
    // resource any more (a destruction on the queue itself must not wait).
    m_coverImage.reset();
}

void RDCoverResource::addInterest()
{
    m_queue->sync([&] {
        ++m_interestCount;
        loadIfNeeded();
    });
}

void RDCoverResource::removeInterest()
{
    m_queue->sync([&] {
        if (m_interestCount <= 0)
            return;
        if (--m_interestCount == 0)
            m_coverImage.reset();
    });
}

void RDCoverResource::loadIntrinsicSize()
{
    m_queue->sync([&] {
        if (!m_hasIntrinsic)
            loadIfNeeded();
    });
}

std::optional<LYUImageContent> RDCoverResource::imageContent() const
{
    if (!m_coverImage)
        return std::nullopt;
    return LYUImageContent::initWithImage(*m_coverImage, {}, m_intrinsicSize, m_hasIntrinsic ? 0 : 1);
}

std::optional<LYUImageContent> RDCoverResource::loadImage()
{
    std::optional<LYUImageContent> content;
    m_queue->sync([&] {
        loadIfNeeded();
        content = imageContent();
    });
    return content;
}

std::optional<LYUImageContent> RDCoverResource::imageContentWithOptions(uint64_t options)
{
    std::optional<LYUImageContent> content;
    m_queue->sync([&] {
        if (m_coverImage && (options & LYUImageContentOptionImage))
            content = imageContent();
        else if (options & LYUImageContentOptionIntrinsicSize)
            content = LYUImageContent::initWithIntrinsicSize(m_intrinsicSize, {}, m_hasIntrinsic ? 0 : 1);
    });
    return content;
}

void RDCoverResource::addObserver(std::shared_ptr<LYUImageResourceObserving> const& observer)
{
    if (!observer)
        return;
    m_queue->sync([&] { m_observers.add(observer); });
}

void RDCoverResource::removeObserver(std::shared_ptr<LYUImageResourceObserving> const& observer)
{
    if (!observer)
        return;
    m_queue->sync([&] { m_observers.remove(observer); });
}

std::shared_ptr<LYUImageResource> RDCoverResource::newImageResourceWithSize(OsSize size)
{
    std::optional<double> ratio;
    m_queue->sync([&] {
        if (m_hasIntrinsic && m_intrinsicSize.width > 0)
            ratio = m_intrinsicSize.height / m_intrinsicSize.width;
    });
    return initWithQueue(m_queue, m_notifyQueue, m_assetID, size, m_contentsScale, ratio, m_cache);
}

OsArray RDCoverResource::sizedKey() const
{
    return OsArray { OsValue(m_assetID),
        RDCoverResourceProviderDetail::sizeValue({ m_naturalSize.width * m_contentsScale, m_naturalSize.height * m_contentsScale }) };
}

OsArray RDCoverResource::unsizedKey() const
{
    return OsArray { OsValue(m_assetID) };
}

std::optional<OsImage> RDCoverResource::coverImage() const
{
    std::optional<OsImage> image;
    m_queue->sync([&] { image = m_coverImage; });
    return image;
}

OsSize RDCoverResource::intrinsicSize() const
{
    OsSize size;
    m_queue->sync([&] { size = m_intrinsicSize; });
    return size;
}

bool RDCoverResource::hasIntrinsic() const
{
    bool known = false;
    m_queue->sync([&] { known = m_hasIntrinsic; });
    return known;
}

bool RDCoverResource::isLoadingForTesting() const
{
    bool loading = false;
    m_queue->sync([&] { loading = m_loading; });
    return loading;
}

int64_t RDCoverResource::interestCount() const
{
    int64_t count = 0;
    m_queue->sync([&] { count = m_interestCount; });
    return count;
}

void RDCoverResource::loadIfNeeded()
{
    using namespace RDCoverResourceProviderDetail;
    if (m_loading || m_coverImage)
        return;
    m_loading = true;
    float scale = float(mainScreenScaleFactor());
    OsSize size { std::floor(scale * float(m_naturalSize.width)), std::floor(scale * float(m_naturalSize.height)) };
    auto described = BICDescribedImage::describedImageWithIdentifier(m_assetID, size, 0);
    described.requestOptions = 2;
    described.priority = 5;
    m_cache->fetchCGImageFor(described, described, 30, true, [weak = weakAs<RDCoverResource>(), described](std::optional<BICDescribedImage> result) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_queue->sync([&] { self->m_loading = false; });
        auto const& log = imageCacheLog();
        if (!result) {
            log.error("q_loadIfNeeded: Invalid nil image returned for request: {}", described.identifier);
            return;
        }
        if (!result->image || result->image->isEmpty()) {
            log.error("q_loadIfNeeded: Invalid nil image returned with: {}", result->identifier);
            return;
        }
        if (result->quality == 1) {
            log.error("q_loadIfNeeded: Invalid blank image returned with: {}", result->identifier);
            return;
        }
        if (result->isGeneric)
            log.notice("q_loadIfNeeded: Generic image returned with: {}", result->identifier);
        self->m_queue->async([weak, image = *result->image] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_notifyQueue->async([self, image] { self->loadedImage(image); });
        });
    });
}

void RDCoverResource::loadedImage(OsImage image)
{
    auto size = image.size();
    double ratio = size.width > 0 ? size.height / size.width : 1.5;
    OsSize newSize { 100, 100 * ratio };
    bool sizeChanged = false;
    std::vector<std::shared_ptr<LYUImageResourceObserving>> observers;
    m_queue->sync([&] {
        m_coverImage = image;
        observers = m_observers.snapshot();
        if (!(m_hasIntrinsic && m_intrinsicSize == newSize)) {
            m_intrinsicSize = newSize;
            m_hasIntrinsic = true;
            sizeChanged = true;
        }
    });
    for (auto const& observer : observers)
        observer->imageResourceDidChangeImage(*this);
    if (sizeChanged)
        LYUTransaction::currentOrNewTransactionWithOptions(LYUTransactionOptions::noAnimationOptions(), [&] {
            for (auto const& observer : observers)
                observer->imageResourceDidChangeIntrinsicSize(*this);
        });
}

std::shared_ptr<RDCoverResourceProvider> RDCoverResourceProvider::sharedInstance()
{
    static auto shared = create();
    return shared;
}

std::shared_ptr<RDCoverResourceProvider> RDCoverResourceProvider::create(std::shared_ptr<HXCacheManager> cache)
{
    auto provider = std::shared_ptr<RDCoverResourceProvider>(new RDCoverResourceProvider);
    provider->m_resourceQueue = OsDispatchQueue::createSerial("RDCoverResourceProvider.resourceQueue");
    provider->m_notifyQueue = OsDispatchQueue::createSerial("RDCoverResourceProvider.notifyQueue");
    provider->m_cache = cache ? std::move(cache) : HXCacheManager::defaultCacheManager();
    return provider;
}

std::shared_ptr<LYUImageResource> RDCoverResourceProvider::imageResourceForNaturalSize(OsSize naturalSize, double contentsScale,
    OsValue const& instance, OsDictionary const&)
{
    if (!instance.isString() || !(naturalSize.width > 0) || !(naturalSize.height > 0))
        return nullptr;
    return RDCoverResource::initWithQueue(m_resourceQueue, m_notifyQueue, instance.stringValue(), naturalSize, contentsScale, std::nullopt, m_cache);
}

std::shared_ptr<LYUImageResource> RDCoverResourceProvider::intrinsicImageResourceForInstance(OsValue const& instance, OsDictionary const&)
{
    if (!instance.isString())
        return nullptr;
    auto metadata = m_cache->metadataForIdentifier(instance.stringValue());
    return RDCoverResource::initWithQueue(m_resourceQueue, m_notifyQueue, instance.stringValue(), { 100, 150 }, 1,
        metadata ? metadata->intrinsicAspectRatio : std::nullopt, m_cache);
}

void HXCacheManagerAddLYUPurgeableImage(HXCacheManager& cache, OsImage const& image, std::string const& identifier)
{
    if (image.isEmpty())
        return;
    auto described = BICDescribedImage::describedImageWithIdentifier(identifier, { double(image.pixelWidth()), double(image.pixelHeight()) }, 0);
    described.image = image;
    described.quality = 203;
    described.priority = 6;
    described.requestOptions = 1024;
    cache.addDescribedImages({ described });
    RDCoverResourceProviderDetail::imageCacheLog().debug("Added image from LYU to cover cache: {}", identifier);
}

namespace RDCoverResourceProviderDetail {
// Waits for a resource's image on behalf of the cover cache (the identifier
// and completion hung on the resource while it loads).
class PendingImageObserver : public LYUImageResourceObserving, public std::enable_shared_from_this<PendingImageObserver> {
public:
    PendingImageObserver(std::shared_ptr<HXCacheManager> cache, std::string identifier, std::function<void()> completion)
        : m_cache(std::move(cache)), m_identifier(std::move(identifier)), m_completion(std::move(completion)) { }
    void hold(std::shared_ptr<PendingImageObserver> self) { m_self = std::move(self); }
    void imageResourceDidChangeImage(LYUImageResource& resource) override
    {
        std::function<void()> completion;
        {
            std::lock_guard lock(m_lock);
            if (m_done)
                return;
            m_done = true;
            completion = std::move(m_completion);
        }
        if (auto content = resource.loadImage(); content && content->image)
            HXCacheManagerAddLYUPurgeableImage(*m_cache, *content->image, m_identifier);
        if (completion)
            completion();
        auto self = shared_from_this();
        resource.removeObserver(self);
        m_self.reset();
    }

private:
    std::mutex m_lock;
    std::shared_ptr<HXCacheManager> m_cache;
    std::string m_identifier;
    std::function<void()> m_completion;
    bool m_done { false };
    std::shared_ptr<PendingImageObserver> m_self;
};
}

void HXCacheManagerAddImageResource(std::shared_ptr<HXCacheManager> const& cache, std::shared_ptr<LYUImageResource> const& resource,
    std::string const& identifier, std::function<void()> completion)
{
    if (!cache || !resource || identifier.empty())
        return;
    if (auto content = resource->loadImage(); content && content->image) {
        HXCacheManagerAddLYUPurgeableImage(*cache, *content->image, identifier);
        if (completion)
            completion();
        return;
    }
    RDCoverResourceProviderDetail::imageCacheLog().debug("Waiting for async loading of image from LYU: {}", identifier);
    auto observer = std::make_shared<RDCoverResourceProviderDetail::PendingImageObserver>(cache, identifier, std::move(completion));
    observer->hold(observer);   // kept until the image arrives, as the resource keeps what hangs on it
    resource->addObserver(observer);
}
