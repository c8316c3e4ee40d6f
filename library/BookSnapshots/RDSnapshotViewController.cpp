#include "RDSnapshotViewController.h"

#include "OsImageView.h"
#include "OsView.h"

std::shared_ptr<RDSnapshotViewController> RDSnapshotViewController::initWithViewController(std::shared_ptr<OsViewController> const& source)
{
    auto controller = std::shared_ptr<RDSnapshotViewController>(new RDSnapshotViewController);
    // Taken now: the source is about to change or go.
    if (source && source->isViewLoaded() && !source->view()->bounds().isEmpty())
        controller->m_image = source->view()->snapshotImage();
    return controller;
}

void RDSnapshotViewController::viewDidLoad()
{
    auto image = OsImageView::create(m_image, view()->bounds());
    image->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    view()->addSubview(image);
}
