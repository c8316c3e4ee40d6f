#include "PageSnapshotLoader.h"

#include "ActionMenuDataSource.h"
#include "OsDispatch.h"
#include "OsConstants.h"
#include "OsGeometry.h"
#include "OsLog.h"
#include "OsOperationQueue.h"

namespace PageSnapshotLoaderDetail {
OsLog const& snapshotLoaderLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/PageSnapshotLoader");
    return *log;
}
}

using PageSnapshotLoaderDetail::snapshotLoaderLog;

PageSnapshotLoader::PageSnapshotLoader(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex)
    : m_dataSource(std::move(provider))
    , m_pageIndex(pageIndex)
{
}

std::shared_ptr<PageSnapshotLoader> PageSnapshotLoader::create(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex, bool loadNow)
{
    auto loader = std::shared_ptr<PageSnapshotLoader>(new PageSnapshotLoader(std::move(provider), pageIndex));
    snapshotLoaderLog().debug("Preparing snapshot loader for page {}", pageIndex);
    if (loadNow && pageIndex != OsNotFound)
        loader->load();
    return loader;
}

PageSnapshotLoader::~PageSnapshotLoader()
{
    cancelOperation();
}

void PageSnapshotLoader::cancelOperation()
{
    if (!m_operation)
        return;
    snapshotLoaderLog().debug("Cancelling operation for index {}", m_pageIndex);
    auto operation = std::move(m_operation);
    m_operation = nullptr;
    operation->cancel();
}

void PageSnapshotLoader::load()
{
    if (!m_dataSource)
        return;
    std::weak_ptr<PageSnapshotLoader> weak = std::static_pointer_cast<PageSnapshotLoader>(shared_from_this());
    int64_t requested = m_pageIndex;
    m_dataSource->snapshotImageForPage(
        requested,
        [weak](std::shared_ptr<OsOperation> operation) {
            if (auto loader = weak.lock())
                loader->m_operation = std::move(operation);
        },
        [weak, requested](std::optional<OsImage> image) {
            if (image && !image->isEmpty())
                snapshotLoaderLog().debug("Got {}x{} image for page {}", int64_t(image->size().width), int64_t(image->size().height), requested);
            else
                snapshotLoaderLog().debug("Got no image for page {}", requested);
            auto loader = weak.lock();
            if (!loader || loader->m_pageIndex != requested) {
                snapshotLoaderLog().debug("Ignoring, my index has changed: {} -> {} ", requested, loader ? loader->m_pageIndex : int64_t(-1));
                return;
            }
            OsDispatchQueue::main()->async([weak, requested, image = std::move(image)] {
                auto loader = weak.lock();
                if (!loader)
                    return;
                snapshotLoaderLog().debug("Notifying about image for {}", requested);
                // The rendering is over: nothing is left to cancel.
                loader->m_operation = nullptr;
                loader->image = image;
            });
        });
}
