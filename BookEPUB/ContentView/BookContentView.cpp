#include "BookContentView.h"

#include "BELoggerExtensions.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsImageView.h"
#include "OsView.h"

std::optional<OsImage> be_renderedImage(OsView const& view)
{
    auto size = view.bounds().size;
    if (!(size.width > 0 && size.height > 0))
        return std::nullopt;
    auto image = view.snapshotImage();
    if (image.isEmpty())
        return std::nullopt;
    return image;
}

std::shared_ptr<SnapshotViewController> SnapshotViewController::create(std::weak_ptr<OsViewController> viewController)
{
    auto controller = std::shared_ptr<SnapshotViewController>(new SnapshotViewController);
    controller->m_viewController = std::move(viewController);
    return controller;
}

void SnapshotViewController::viewDidLoad()
{
    OsViewController::viewDidLoad();
    static OsLog const* logger = new OsLog(be_logger("BookEPUB/BookContentView"));
    std::optional<OsImage> image;
    if (auto pictured = m_viewController.lock())
        image = be_renderedImage(*pictured->view());
    if (image) {
        m_snapshotView = OsImageView::create(*image, OsRect({ 0, 0 }, image->size()));
    } else {
        m_snapshotView = nullptr;
        logger->debug("image render failed");
    }
    if (m_snapshotView)
        view()->addSubview(m_snapshotView);
    else
        logger->debug("Snapshot failed");
}

BookContentView::BookContentView(std::weak_ptr<OsViewController> contentViewController,
    std::weak_ptr<BookContentSnapshotDelegate> snapshotDelegate, OsUserInterfaceStyle userInterfaceStyle,
    std::shared_ptr<PlatformViewProvider> contentViewProxy)
    : contentViewController(std::move(contentViewController))
    , contentViewProxy(std::move(contentViewProxy))
    , snapshotDelegate(std::move(snapshotDelegate))
    , userInterfaceStyle(userInterfaceStyle)
{
}

std::shared_ptr<OsViewController> BookContentView::makeViewController() const
{
    auto content = contentViewController.lock();
    if (!content)
        return OsViewController::create();
    auto delegate = snapshotDelegate.lock();
    if (delegate && delegate->isPreparingPageTurn())
        return SnapshotViewController::create(content);
    if (contentViewProxy)
        contentViewProxy->view = content->view();
    if (delegate) {
        if (auto provider = delegate->contentViewControllerProvider()) {
            provider->viewController = content;
        } else {
            auto made = std::make_shared<ViewControllerProvider>();
            made->viewController = content;
            delegate->setContentViewControllerProvider(made);
        }
    }
    return content;
}

void BookContentView::updateViewController(OsViewController& hosted) const
{
    hosted.setOverrideUserInterfaceStyle(userInterfaceStyle);
    if (contentViewProxy)
        contentViewProxy->view = hosted.view();
}

OsDeclView BookContentView::body() const
{
    auto self = *this;
    return OsDeclViewControllerRepresentable(
        "BookContentView", [self] { return self.makeViewController(); }, [self](OsViewController& hosted) { self.updateViewController(hosted); });
}
