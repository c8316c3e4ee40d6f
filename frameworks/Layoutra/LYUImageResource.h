#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class LYUImageResource;

// Told when a resource's image or layout size changes; both optional.
class LYUImageResourceObserving {
public:
    virtual ~LYUImageResourceObserving() = default;
    virtual void imageResourceDidChangeImage(LYUImageResource&) { }
    virtual void imageResourceDidChangeIntrinsicSize(LYUImageResource&) { }
};

// The observers of one resource, held weakly and each once. Unlocked: a
// resource keeps it on its own queue.
class LYUImageResourceObserverList {
public:
    void add(std::shared_ptr<LYUImageResourceObserving> const& observer)
    {
        for (auto const& existing : m_observers)
            if (existing.lock() == observer)
                return;
        m_observers.push_back(observer);
    }
    // Also forgets observers that went away.
    void remove(std::shared_ptr<LYUImageResourceObserving> const& observer)
    {
        std::erase_if(m_observers, [&](auto const& existing) { return existing.expired() || existing.lock() == observer; });
    }
    std::vector<std::shared_ptr<LYUImageResourceObserving>> snapshot() const
    {
        std::vector<std::shared_ptr<LYUImageResourceObserving>> observers;
        for (auto const& weak : m_observers)
            if (auto observer = weak.lock())
                observers.push_back(std::move(observer));
        return observers;
    }

private:
    std::vector<std::weak_ptr<LYUImageResourceObserving>> m_observers;
};

// What a template view draws for a resource: an image with its insets and
// layout size, or the layout size alone. Flags 1: the size is an estimate.
struct LYUImageContent {
    std::optional<OsImage> image;
    OsEdgeInsets insets;
    OsSize intrinsicSize;
    OsEdgeInsets layoutInsetsForPreservingAspectRatio;
    int64_t flags { 0 };

    static LYUImageContent initWithImage(OsImage image, OsEdgeInsets insets, OsSize intrinsicSize, int64_t flags)
    {
        return { std::move(image), insets, intrinsicSize, {}, flags };
    }
    static LYUImageContent initWithIntrinsicSize(OsSize intrinsicSize, OsEdgeInsets layoutInsets, int64_t flags)
    {
        return { std::nullopt, {}, intrinsicSize, layoutInsets, flags };
    }
};

// Option bits of imageContentWithOptions.
inline constexpr uint64_t LYUImageContentOptionImage = 1;
inline constexpr uint64_t LYUImageContentOptionIntrinsicSize = 2;

// An image the template views show, loaded while someone is interested.
class LYUImageResource {
public:
    virtual ~LYUImageResource() = default;
    virtual void addInterest() = 0;
    virtual void removeInterest() = 0;
    virtual void addNonVolatileInterest() { }
    virtual void removeNonVolatileInterest() { }
    virtual void pauseUnload() { }
    virtual void resumeUnload() { }
    virtual void deferredLoadImageIfNeeded() { }
    virtual void loadIntrinsicSize() = 0;
    virtual std::optional<LYUImageContent> loadImage() = 0;
    virtual std::optional<LYUImageContent> imageContentWithOptions(uint64_t options) = 0;
    virtual void addObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) = 0;
    virtual void removeObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) = 0;
    virtual std::shared_ptr<LYUImageResource> newImageResourceWithSize(OsSize size) = 0;
    virtual OsArray sizedKey() const = 0;
    virtual OsArray unsizedKey() const = 0;
    virtual std::string debugFunctionalDescription() const = 0;
    virtual bool isImageLoaded() const { return false; }
    virtual bool isImageLoading() const { return false; }
    virtual std::optional<std::string> url() const { return std::nullopt; }
    virtual OsSize naturalSize() const = 0;
    virtual double contentsScale() const = 0;
    virtual std::string assetID() const = 0;
};

// Makes resources for one kind of template resource; `instance` names the
// item (a value of another type than asked counts as absent).
class LYUImageResourceProviding {
public:
    virtual ~LYUImageResourceProviding() = default;
    virtual std::shared_ptr<LYUImageResource> imageResourceForNaturalSize(OsSize naturalSize, double contentsScale, OsValue const& instance,
        OsDictionary const& options) = 0;
    virtual std::shared_ptr<LYUImageResource> intrinsicImageResourceForInstance(OsValue const& instance, OsDictionary const& options) = 0;
};
