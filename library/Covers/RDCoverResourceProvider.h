#pragma once

#include "LYUImageResource.h"

#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HXCacheManager;

// A library book's cover for the store's template views: loaded from the
// cover cache while someone is interested, reported as image content, and
// announced to observers when the image and the cover's proportions arrive.
class RDCoverResource : public OsObject, public LYUImageResource {
public:
    static std::shared_ptr<RDCoverResource> initWithQueue(OsDispatchQueueRef queue, OsDispatchQueueRef notifyQueue, std::string assetID,
        OsSize naturalSize, double contentsScale, std::optional<double> intrinsicAspectRatio, std::shared_ptr<HXCacheManager> cache = nullptr);
    ~RDCoverResource() override;

    void addInterest() override;
    void removeInterest() override;
    void loadIntrinsicSize() override;
    std::optional<LYUImageContent> loadImage() override;
    std::optional<LYUImageContent> imageContentWithOptions(uint64_t options) override;
    void addObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) override;
    void removeObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) override;
    std::shared_ptr<LYUImageResource> newImageResourceWithSize(OsSize size) override;
    OsArray sizedKey() const override;
    OsArray unsizedKey() const override;
    std::string debugFunctionalDescription() const override { return "assetid:" + m_assetID; }
    OsSize naturalSize() const override { return m_naturalSize; }
    double contentsScale() const override { return m_contentsScale; }
    std::string assetID() const override { return m_assetID; }

    std::optional<OsImage> coverImage() const;
    OsSize intrinsicSize() const;
    bool hasIntrinsic() const;
    bool isLoadingForTesting() const;
    int64_t interestCount() const;
    // The arrival of a loaded image (on the notify queue).
    void loadedImage(OsImage image);

    std::string className() const override { return "_RDCoverResource"; }

private:
    RDCoverResource() = default;
    void loadIfNeeded();
    std::optional<LYUImageContent> imageContent() const;

    OsDispatchQueueRef m_queue;
    OsDispatchQueueRef m_notifyQueue;
    std::shared_ptr<HXCacheManager> m_cache;
    LYUImageResourceObserverList m_observers;
    int64_t m_interestCount { 0 };
    OsSize m_intrinsicSize { 100, 150 };
    bool m_hasIntrinsic { false };
    bool m_loading { false };
    double m_contentsScale { 1 };
    std::string m_assetID;
    std::optional<OsImage> m_coverImage;
    OsSize m_naturalSize;
};

// The template views' provider of covers (resource kind "libraryItem"): the
// instance names the book's asset identifier.
class RDCoverResourceProvider : public OsObject, public LYUImageResourceProviding {
public:
    static std::shared_ptr<RDCoverResourceProvider> sharedInstance();
    static std::shared_ptr<RDCoverResourceProvider> create(std::shared_ptr<HXCacheManager> cache = nullptr);

    std::shared_ptr<LYUImageResource> imageResourceForNaturalSize(OsSize naturalSize, double contentsScale, OsValue const& instance,
        OsDictionary const& options) override;
    std::shared_ptr<LYUImageResource> intrinsicImageResourceForInstance(OsValue const& instance, OsDictionary const& options) override;
    OsDispatchQueueRef const& notifyQueue() const { return m_notifyQueue; }

    std::string className() const override { return "RDCoverResourceProvider"; }

private:
    RDCoverResourceProvider() = default;
    OsDispatchQueueRef m_resourceQueue;
    OsDispatchQueueRef m_notifyQueue;
    std::shared_ptr<HXCacheManager> m_cache;
};

// Stores a template resource's image in the cover cache under the
// identifier, now or once the resource has loaded, then calls the completion
// (may be empty). Nothing happens, and the completion is not called, without
// a resource or an identifier.
void HXCacheManagerAddImageResource(std::shared_ptr<HXCacheManager> const& cache, std::shared_ptr<LYUImageResource> const& resource,
    std::string const& identifier, std::function<void()> completion);
// One image into the cover cache (quality 203, priority 6).
void HXCacheManagerAddLYUPurgeableImage(HXCacheManager& cache, OsImage const& image, std::string const& identifier);
