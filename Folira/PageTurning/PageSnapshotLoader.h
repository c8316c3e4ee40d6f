#pragma once

#include "OsImage.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsView.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class ActionMenuDataSource;
class OsOperation;

// Fetches the picture of one page (by its index) from the action menu's
// data source and publishes it on the main queue for the views that show
// it. It caches nothing beyond that one picture; releasing it cancels work
// still under way, and a late picture then goes nowhere.
class PageSnapshotLoader : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<PageSnapshotLoader> create(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex, bool loadNow);
    ~PageSnapshotLoader() override;

    // Starts a fetch; each call starts another.
    void load();
    // Cancels the pending fetch, if any.
    void cancelOperation();

    std::shared_ptr<ActionMenuDataSource> const& dataSource() const { return m_dataSource; }
    int64_t pageIndex() const { return m_pageIndex; }
    std::shared_ptr<OsOperation> operation() const;
    OsPublished<std::optional<OsImage>> image { this, std::nullopt };

    bool operator==(PageSnapshotLoader const& other) const { return m_pageIndex == other.m_pageIndex; }
    std::string className() const override { return "PageSnapshotLoader"; }

private:
    PageSnapshotLoader(std::shared_ptr<ActionMenuDataSource>, int64_t pageIndex);

    std::shared_ptr<ActionMenuDataSource> m_dataSource;
    // Reported on whatever queue the data source works on.
    mutable std::mutex m_operationLock;
    std::shared_ptr<OsOperation> m_operation;
    int64_t m_pageIndex;
    OsLog m_logger { "com.kestrane.Folira", "Folira/PageTurning/PageSnapshotLoader" };
};

// A still picture of another view, of its size and corner rounding, shown
// where the live view would otherwise have to move.
class FrozenSnapshotView : public OsView {
public:
    static std::shared_ptr<FrozenSnapshotView> create(OsRect frame = OsRectZero);
    // The picture of the view as it is now, without waiting for pending
    // screen updates; an empty view of zero size when there is none.
    static std::shared_ptr<FrozenSnapshotView> make(std::shared_ptr<OsView> const& snapshotOf);

    std::shared_ptr<OsView> const& childView() const { return m_childView; }
    // Replaces the picture: the new one becomes a subview and the old one
    // leaves; none clears it.
    void setChildView(std::shared_ptr<OsView>);
    OsSize intrinsicContentSize() const override;
    std::string className() const override { return "FrozenSnapshotView"; }

protected:
    explicit FrozenSnapshotView(OsRect frame) : OsView(frame) { }

private:
    std::shared_ptr<OsView> m_childView;
};
