#include "SmallChromeViews.h"

std::shared_ptr<RDFixedSizeImageView> RDFixedSizeImageView::create(OsSize fixedSize)
{
    return std::shared_ptr<RDFixedSizeImageView>(new RDFixedSizeImageView(fixedSize));
}

RDFixedSizeImageView::RDFixedSizeImageView(OsSize fixedSize)
    : OsImageView(OsRect { { 0, 0 }, fixedSize })
    , m_fixedSize(fixedSize)
{
}

std::shared_ptr<PassthroughView> PassthroughView::create(OsRect frame)
{
    auto view = std::shared_ptr<PassthroughView>(new PassthroughView(frame));
    // Almost clear: invisible, yet it takes part in hit testing.
    view->setBackgroundColor(OsColor::colorWithWhite(1, 0.01));
    return view;
}

PassthroughView::PassthroughView(OsRect frame)
    : OsView(frame)
{
}

bool PassthroughView::pointInside(OsPoint point, OsEvent const*) const
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return true;
    return !delegate->passThroughViewShouldPassthroughHitAtPoint(const_cast<PassthroughView&>(*this), point);
}

OsDeclView Separator::body(OsDeclContext&) const
{
    return OsDeclSpacer(0).frame({ .maxWidth = INFINITY }).frame(std::nullopt, 0.5).background(OsDeclColor(color).ignoresSafeArea());
}

OsRect untransformedFrame(OsView const& view)
{
    // The anchor point is the centre.
    OsSize size = view.bounds().size;
    OsPoint center = view.center();
    return { center.x - size.width * 0.5, center.y - size.height * 0.5, size.width, size.height };
}

void setUntransformedFrame(OsView& view, OsRect rect)
{
    view.setCenter({ rect.minX() + rect.size.width * 0.5, rect.minY() + rect.size.height * 0.5 });
    OsRect bounds = view.bounds();
    view.setBounds({ bounds.origin, rect.size });
}
