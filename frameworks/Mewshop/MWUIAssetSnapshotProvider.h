#pragma once

#include "PLAssetSnapshot.h"

#include "OsGeometry.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The current book's snapshot as the store's screens show it: the picture
// and where in it the page of the reading position lies.
class MWUIAssetSnapshotInfo {
public:
    virtual ~MWUIAssetSnapshotInfo() = default;
    virtual std::shared_ptr<PLAssetSnapshot const> snapshot() const = 0;
    virtual OsRect zoomRect() const = 0;
};

// Who the store asks for the current book's snapshot.
class MWUIAssetSnapshotProvider {
public:
    virtual ~MWUIAssetSnapshotProvider() = default;
    virtual std::shared_ptr<MWUIAssetSnapshotInfo> currentBookSnapshotInfo() = 0;
    using ScaledSnapshotCompletion = std::function<void(std::shared_ptr<PLAssetSnapshot const>, std::optional<PLAssetSnapshotLocation>)>;
    virtual void currentBookSnapshotScaledSize(OsSize size, ScaledSnapshotCompletion completion) = 0;
};

// The store's one registered snapshot provider (held weakly).
class MWUIAssetSnapshotProviderManager {
public:
    static void setSnapshotProvider(std::weak_ptr<MWUIAssetSnapshotProvider> provider)
    {
        std::lock_guard lock(mutex());
        slot() = std::move(provider);
    }
    static std::shared_ptr<MWUIAssetSnapshotProvider> snapshotProvider()
    {
        std::lock_guard lock(mutex());
        return slot().lock();
    }

private:
    static std::mutex& mutex()
    {
        static auto* lock = new std::mutex;
        return *lock;
    }
    static std::weak_ptr<MWUIAssetSnapshotProvider>& slot()
    {
        static auto* provider = new std::weak_ptr<MWUIAssetSnapshotProvider>;
        return *provider;
    }
};
