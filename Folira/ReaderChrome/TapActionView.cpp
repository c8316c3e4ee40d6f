#include "TapActionView.h"

#include "OsTapGestureRecognizer.h"

std::shared_ptr<RDTapActionView> RDTapActionView::create(std::weak_ptr<TapActionViewListener> listener, std::function<void()> action, OsSize fixedSize)
{
    auto view = std::shared_ptr<RDTapActionView>(new RDTapActionView(std::move(listener), std::move(action), fixedSize));
    std::weak_ptr<RDTapActionView> weakView = view;
    auto tap = OsTapGestureRecognizer::create([weakView](OsGestureRecognizer&) {
        if (auto strong = weakView.lock())
            strong->fireAction();
    });
    view->addGestureRecognizer(tap);
    view->setBackgroundColor(OsColor::clearColor());
    return view;
}

RDTapActionView::RDTapActionView(std::weak_ptr<TapActionViewListener> listener, std::function<void()> action, OsSize fixedSize)
    : OsView(OsRect { { 0, 0 }, fixedSize })
    , m_fixedSize(fixedSize)
    , m_action(std::move(action))
    , m_listener(std::move(listener))
{
}

void RDTapActionView::didMoveToSuperview()
{
    auto listener = m_listener.lock();
    if (!listener)
        return;
    auto self = std::static_pointer_cast<RDTapActionView>(shared_from_this());
    if (superview())
        listener->tapActionViews().insert(self);
    else
        listener->tapActionViews().erase(self);
}

void RDTapActionView::fireAction()
{
    if (m_action)
        m_action();
}

OsDeclView TapActionView::body(OsDeclContext&) const
{
    std::weak_ptr<TapActionViewListener> weakListener = listener;
    auto act = action;
    OsSize size { fixedWidth, fixedWidth };
    return OsDeclViewRepresentable(
        "TapActionView", [weakListener, act, size] { return RDTapActionView::create(weakListener, act, size); }, {},
        [size](OsDeclProposedSize) { return size; });
}
