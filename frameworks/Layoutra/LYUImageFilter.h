#pragma once

#include "OsGeometry.h"
#include "OsImage.h"
#include "OsObject.h"
#include "OsValue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The priority template images are rendered at unless asked otherwise.
inline constexpr float LYUPriorityDefault = 0.5f;

// One rendering of an image filter. Nothing runs before start(); a cancelled
// operation never calls its filter's completion.
class LYUImageFilterOperation : public OsObject {
public:
    static std::shared_ptr<LYUImageFilterOperation> create(std::function<void(LYUImageFilterOperation&)> work);
    // Runs the work once, on a background queue.
    void start();
    // Runs the cancellation handler, once, on the caller's thread.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isStarted() const { return m_started; }
    // Runs once when the operation is cancelled (a rendering may still
    // finish afterwards; the handler's owner decides which answer counts).
    void setCancellationHandler(std::function<void()> handler)
    {
        std::lock_guard lock(m_handlerLock);
        m_cancellationHandler = std::move(handler);
    }
    std::string className() const override { return "LYUImageFilterOperation"; }

private:
    LYUImageFilterOperation() = default;
    std::function<void(LYUImageFilterOperation&)> m_work;
    std::mutex m_handlerLock;
    std::function<void()> m_cancellationHandler;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_started { false };
};

// What a rendering yields: the treated image at its contents scale, an
// optional inset image (its alignment insets say where the content lies) and
// the content insets of the treated image.
struct LYUImageFilterResult {
    std::shared_ptr<OsBitmap const> bitmap;
    double contentsScale { 1 };
    std::optional<OsEdgeInsets> insetImageAlignmentRectInsets;
    OsEdgeInsets contentInsets;
};

// A named image filter of the template framework.
class LYUImageFilter {
public:
    virtual ~LYUImageFilter() = default;
    virtual std::string identifier() const = 0;
    using Completion = std::function<void(LYUImageFilterOperation&, std::optional<LYUImageFilterResult>)>;
    // Makes (does not start) the rendering of the image at the size; the
    // completion runs on the operation's queue.
    virtual std::shared_ptr<LYUImageFilterOperation> newOperationWithImage(std::shared_ptr<OsBitmap const> image, OsSize size, double contentsScale,
        float priority, OsDictionary const& options, bool waitForCPUSynchronization, std::string const& logKey, Completion completion)
        = 0;
};

// The template manager's filters by identifier; a later registration of an
// identifier replaces the earlier one.
class LYUImageFilterRegistry {
public:
    void registerImageFilters(std::vector<std::shared_ptr<LYUImageFilter>> const& filters);
    std::shared_ptr<LYUImageFilter> imageFilterWithIdentifier(std::string const& identifier) const;
    void removeAllImageFilters();

private:
    mutable std::mutex m_lock;
    std::map<std::string, std::shared_ptr<LYUImageFilter>> m_filters;
};
