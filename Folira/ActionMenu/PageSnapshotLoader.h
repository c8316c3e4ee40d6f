#pragma once

#include "OsImage.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <cstdint>
#include <memory>
#include <optional>

class ActionMenuDataSource;
class OsOperation;

// Loads the picture of one page of the scrubbing strip. Released with its
// rendering still pending, it cancels that rendering. Main thread.
class PageSnapshotLoader : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<PageSnapshotLoader> create(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex, bool loadNow);
    ~PageSnapshotLoader() override;

    std::shared_ptr<ActionMenuDataSource> const& dataSource() const { return m_dataSource; }
    int64_t pageIndex() const { return m_pageIndex; }
    std::shared_ptr<OsOperation> const& operation() const { return m_operation; }
    OsPublished<std::optional<OsImage>> image { this, std::nullopt };

    // Cancels the pending rendering, if any.
    void cancelOperation();
    // Loaders are equal when they load the same page.
    bool operator==(PageSnapshotLoader const& other) const { return m_pageIndex == other.m_pageIndex; }

private:
    PageSnapshotLoader(std::shared_ptr<ActionMenuDataSource>, int64_t pageIndex);
    void load();

    std::shared_ptr<ActionMenuDataSource> m_dataSource;
    std::shared_ptr<OsOperation> m_operation;
    int64_t m_pageIndex;
};
