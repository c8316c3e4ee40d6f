#pragma once

#include "OsDeclView.h"
#include "OsView.h"

#include <functional>
#include <memory>
#include <unordered_set>

class RDTapActionView;

// The owner of the tap-action views shown now (the page-curl controller),
// which looks up the one under a touch.
class TapActionViewListener {
public:
    virtual ~TapActionViewListener() = default;
    virtual std::unordered_set<std::shared_ptr<RDTapActionView>>& tapActionViews() = 0;
};

// A transparent square tap target laid over the chrome's small buttons. It
// registers with its listener while it sits in a view hierarchy, so that a
// tap the page layers forward to it runs the same action as a direct one.
class RDTapActionView : public OsView {
public:
    static std::shared_ptr<RDTapActionView> create(std::weak_ptr<TapActionViewListener> listener, std::function<void()> action, OsSize fixedSize);

    OsSize fixedSize() const { return m_fixedSize; }
    OsSize intrinsicContentSize() const override { return m_fixedSize; }
    void didMoveToSuperview() override;
    // The tap recogniser's action, and the forwarded single tap.
    void fireAction();
    void be_singleTapAction() { fireAction(); }

private:
    RDTapActionView(std::weak_ptr<TapActionViewListener> listener, std::function<void()> action, OsSize fixedSize);
    OsSize m_fixedSize;
    std::function<void()> m_action;
    std::weak_ptr<TapActionViewListener> m_listener;
};

// The declarative face of the tap target: a square of fixedWidth. The
// platform view keeps the listener and action it was made with.
struct TapActionView : OsDeclComponentOf<TapActionView> {
    OsFloat fixedWidth { 44 };
    std::shared_ptr<TapActionViewListener> listener;
    std::function<void()> action;

    OsDeclView body(OsDeclContext&) const override;
};
