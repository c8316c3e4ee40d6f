#pragma once

#include "OsColor.h"
#include "OsDeclView.h"
#include "OsImageView.h"
#include "OsView.h"

#include <memory>

// An image view of a fixed intrinsic size, whatever its image.
class RDFixedSizeImageView : public OsImageView {
public:
    static std::shared_ptr<RDFixedSizeImageView> create(OsSize fixedSize);
    OsSize fixedSize() const { return m_fixedSize; }
    OsSize intrinsicContentSize() const override { return m_fixedSize; }

private:
    explicit RDFixedSizeImageView(OsSize fixedSize);
    OsSize m_fixedSize;
};

class PassthroughView;

class PassthroughViewDelegate {
public:
    virtual ~PassthroughViewDelegate() = default;
    // True lets the touch at the point (in the view's coordinates) pass to
    // the views behind.
    virtual bool passThroughViewShouldPassthroughHitAtPoint(PassthroughView&, OsPoint) = 0;
};

// An invisible view that takes part in hit testing; its delegate decides,
// point by point, which touches pass through. Without a delegate it catches
// every touch it is asked about, also beyond its bounds.
class PassthroughView : public OsView {
public:
    static std::shared_ptr<PassthroughView> create(OsRect frame);
    std::shared_ptr<OsView> secondaryView() const { return m_secondaryView.lock(); }
    void setSecondaryView(std::weak_ptr<OsView> view) { m_secondaryView = std::move(view); }
    std::shared_ptr<PassthroughViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<PassthroughViewDelegate> delegate) { m_delegate = std::move(delegate); }
    bool pointInside(OsPoint, OsEvent const*) const override;

private:
    explicit PassthroughView(OsRect frame);
    std::weak_ptr<OsView> m_secondaryView;
    std::weak_ptr<PassthroughViewDelegate> m_delegate;
};

// A 0.5-point line as wide as its container allows.
struct Separator : OsDeclComponentOf<Separator> {
    OsColor color;
    explicit Separator(OsColor c) : color(c) { }
    bool operator==(Separator const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The frame a view would have with an identity transform; writing it moves
// the centre and sizes the bounds, keeping the transform.
OsRect untransformedFrame(OsView const&);
void setUntransformedFrame(OsView&, OsRect);
