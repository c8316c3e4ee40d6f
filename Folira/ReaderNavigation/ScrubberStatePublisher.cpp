#include "ScrubberStatePublisher.h"

#include "BookContentView.h"
#include "OsView.h"

ScrubberStatePublisher::ScrubberStatePublisher(std::shared_ptr<PlatformViewProvider> proxy)
    : m_bookContentViewProxy(std::move(proxy))
{
}

std::shared_ptr<ScrubberStatePublisher> ScrubberStatePublisher::create(std::shared_ptr<PlatformViewProvider> bookContentViewProxy)
{
    if (!bookContentViewProxy)
        bookContentViewProxy = std::make_shared<PlatformViewProvider>();
    return std::shared_ptr<ScrubberStatePublisher>(new ScrubberStatePublisher(std::move(bookContentViewProxy)));
}

std::shared_ptr<OsView> ScrubberStatePublisher::makeSnapshotView() const
{
    if (auto view = m_bookContentViewProxy->view.lock()) {
        if (auto snapshot = view->snapshotViewAfterScreenUpdates(false))
            return snapshot;
    }
    return OsView::create(OsRectZero);
}
