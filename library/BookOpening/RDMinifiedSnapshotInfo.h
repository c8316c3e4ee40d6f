#pragma once

#include "MWUIAssetSnapshotProvider.h"

#include <memory>
#include <optional>

// The current book's snapshot handed to the store, with the rectangle of
// the page at the reading position (the whole image, as the unit rectangle,
// when the snapshot does not know that page).
class RDMinifiedSnapshotInfo : public MWUIAssetSnapshotInfo {
public:
    static std::shared_ptr<RDMinifiedSnapshotInfo> initWithSnapshot(std::shared_ptr<PLAssetSnapshot const> snapshot,
        std::optional<PLAssetSnapshotLocation> const& location)
    {
        auto info = std::shared_ptr<RDMinifiedSnapshotInfo>(new RDMinifiedSnapshotInfo);
        info->m_snapshot = std::move(snapshot);
        OsRect rect = OsRectNull;
        if (location && info->m_snapshot) {
            if (auto found = info->m_snapshot->zoomRects.find(*location); found != info->m_snapshot->zoomRects.end())
                rect = found->second;
        }
        info->m_zoomRect = rect.isEmpty() ? OsRect(0, 0, 1, 1) : rect;
        return info;
    }
    std::shared_ptr<PLAssetSnapshot const> snapshot() const override { return m_snapshot; }
    OsRect zoomRect() const override { return m_zoomRect; }

private:
    RDMinifiedSnapshotInfo() = default;
    std::shared_ptr<PLAssetSnapshot const> m_snapshot;
    OsRect m_zoomRect;
};
