#pragma once

#include "PLAssetSnapshot.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What a reader that can be pictured offers: whether pictures are wanted
// and allowed, where it stands, what its page looks like, and a fresh
// picture of what it shows. Readers adopt it beside PLAssetViewController.
class PLAssetSnapshottingViewController {
public:
    virtual ~PLAssetSnapshottingViewController() = default;

    virtual void setAssetSnapshotEnabled(bool enabled) { m_assetSnapshotEnabled = enabled; }
    virtual bool isAssetSnapshotEnabled() const { return m_assetSnapshotEnabled; }
    // A reader may forbid pictures (a protected book, a page still loading).
    virtual bool snapshotAllowed() const { return true; }

    // Optional: runs the block once the reader has laid out the page to
    // picture. A reader without it is pictured at once.
    virtual bool respondsToPerformWhenReadyForSnapshot() const { return false; }
    virtual void performWhenReadyForSnapshot(std::function<void()> block) { block(); }

    // Optional: the last picture the reader made by itself (nothing when it
    // keeps none).
    virtual bool respondsToLatestSnapshot() const { return false; }
    virtual std::shared_ptr<PLAssetSnapshot const> latestSnapshot() const { return nullptr; }

    virtual std::optional<PLAssetSnapshotLocation> currentLocationForSnapshot() const { return std::nullopt; }
    // What a stored picture must match to stand for the reader now.
    virtual std::string snapshotThemeIdentifier() const { return {}; }
    virtual bool snapshotIsNightMode() const { return false; }
    virtual OsSize snapshotViewBoundsSize() const { return {}; }
    // A new picture of what the reader shows, on the main thread (nothing
    // when it cannot make one).
    virtual std::shared_ptr<PLAssetSnapshot const> makeAssetSnapshot() { return nullptr; }

private:
    bool m_assetSnapshotEnabled { false };
};
