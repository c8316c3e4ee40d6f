#include "PageSnapshotLoader.h"

#include "ActionMenuDataSource.h"
#include "OsDispatch.h"
#include "OsLayer.h"
#include "OsOperationQueue.h"

#include <limits>

std::shared_ptr<PageSnapshotLoader> PageSnapshotLoader::create(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex, bool loadNow)
{
    auto loader = std::shared_ptr<PageSnapshotLoader>(new PageSnapshotLoader(std::move(provider), pageIndex));
    loader->m_logger.debug("Preparing snapshot loader for page {}", pageIndex);
    if (loadNow && pageIndex != std::numeric_limits<int64_t>::max())
        loader->load();
    return loader;
}

PageSnapshotLoader::PageSnapshotLoader(std::shared_ptr<ActionMenuDataSource> provider, int64_t pageIndex)
    : m_dataSource(std::move(provider))
    , m_pageIndex(pageIndex)
{
}

PageSnapshotLoader::~PageSnapshotLoader()
{
    auto pending = operation();
    if (pending) {
        m_logger.debug("Cancelling operation for index {}", m_pageIndex);
        pending->cancel();
    }
}

void PageSnapshotLoader::cancelOperation()
{
    std::shared_ptr<OsOperation> pending;
    {
        std::lock_guard lock(m_operationLock);
        pending = std::move(m_operation);
        m_operation = nullptr;
    }
    if (pending) {
        m_logger.debug("Cancelling operation for index {}", m_pageIndex);
        pending->cancel();
    }
}

std::shared_ptr<OsOperation> PageSnapshotLoader::operation() const
{
    std::lock_guard lock(m_operationLock);
    return m_operation;
}

void PageSnapshotLoader::load()
{
    if (!m_dataSource)
        return;
    std::weak_ptr<PageSnapshotLoader> weak = std::static_pointer_cast<PageSnapshotLoader>(shared_from_this());
    auto logger = m_logger;
    int64_t index = m_pageIndex;
    m_dataSource->snapshotImageForPage(
        index,
        [weak](std::shared_ptr<OsOperation> operation) {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_operationLock);
                self->m_operation = std::move(operation);
            }
        },
        [weak, logger, index](std::optional<OsImage> picture) {
            if (picture)
                logger.debug("Got {}x{} image for page {}", int64_t(picture->size().width), int64_t(picture->size().height), index);
            else
                logger.debug("Got no image for page {}", index);
            if (!weak.lock())
                return;
            OsDispatchQueue::main()->async([weak, logger, index, picture = std::move(picture)] {
                auto self = weak.lock();
                if (!self)
                    return;
                logger.debug("Notifying about image for {}", index);
                self->image.set(picture);
            });
        });
}

std::shared_ptr<FrozenSnapshotView> FrozenSnapshotView::create(OsRect frame)
{
    return std::shared_ptr<FrozenSnapshotView>(new FrozenSnapshotView(frame));
}

std::shared_ptr<FrozenSnapshotView> FrozenSnapshotView::make(std::shared_ptr<OsView> const& snapshotOf)
{
    OsSize size = snapshotOf ? snapshotOf->frame().size : OsSize {};
    auto view = create({ 0, 0, size.width, size.height });
    view->layer()->setCornerCurve(OsCornerCurve::Continuous);
    view->layer()->setCornerRadius(snapshotOf ? snapshotOf->layer()->cornerRadius() : 0);
    view->layer()->setMasksToBounds(true);
    auto snapshot = snapshotOf ? snapshotOf->snapshotViewAfterScreenUpdates(false) : nullptr;
    if (snapshot) {
        view->addSubview(snapshot);
        view->m_childView = snapshot;
    } else {
        if (view->m_childView)
            view->m_childView->removeFromSuperview();
        view->m_childView.reset();
    }
    return view;
}

void FrozenSnapshotView::setChildView(std::shared_ptr<OsView> view)
{
    if (view == m_childView)
        return;
    if (view)
        addSubview(view);
    if (m_childView)
        m_childView->removeFromSuperview();
    m_childView = std::move(view);
}

OsSize FrozenSnapshotView::intrinsicContentSize() const
{
    if (m_childView)
        return m_childView->frame().size;
    return { 320, 480 };
}
