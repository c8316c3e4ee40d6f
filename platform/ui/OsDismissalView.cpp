#include "OsDismissalView.h"

std::shared_ptr<OsDismissalView> OsDismissalView::create(OsRect frame, std::function<void()> onTap)
{
    auto view = std::shared_ptr<OsDismissalView>(new OsDismissalView(frame));
    view->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
    view->setOpaque(false);
    view->addTapAction(std::move(onTap));
    return view;
}

std::shared_ptr<OsView> OsDismissalView::hitTest(OsPoint point, OsEvent const* event)
{
    auto hit = OsView::hitTest(point, event);
    if (hit.get() != this)
        return hit;
    for (auto& weak : m_passthrough) {
        auto passthrough = weak.lock();
        if (!passthrough || !passthrough->window())
            continue;
        OsPoint inside = passthrough->convertPointFromView(point, this);
        if (passthrough->pointInside(inside, event))
            return nullptr;
    }
    return hit;
}

void OsDismissalView::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    out += " dismissal";
}
