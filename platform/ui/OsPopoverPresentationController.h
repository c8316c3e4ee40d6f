#pragma once

#include "OsColor.h"
#include "OsPresentationController.h"

#include <memory>
#include <optional>
#include <vector>

class OsDismissalView;
class OsPopoverPresentationController;
class OsSheetPresentationController;

// Which sides of the popover may carry the arrow (the side facing the
// source). Raw values are the platform's.
using OsPopoverArrowDirection = uint64_t;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionUp = 1 << 0;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionDown = 1 << 1;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionLeft = 1 << 2;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionRight = 1 << 3;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionAny = 0xF;
inline constexpr OsPopoverArrowDirection OsPopoverArrowDirectionUnknown = UINT64_MAX;

class OsPopoverPresentationControllerDelegate : public OsAdaptivePresentationControllerDelegate {
public:
    // Last chance to set the source before the popover is placed.
    virtual void prepareForPopoverPresentation(OsPopoverPresentationController&) { }
    // A tap outside the popover: false keeps it.
    virtual bool popoverPresentationControllerShouldDismissPopover(OsPopoverPresentationController&) { return true; }
    virtual void popoverPresentationControllerDidDismissPopover(OsPopoverPresentationController&) { }
};

// A presented view controller shown next to a source rectangle of a view,
// with an arrow pointing at it from one of the permitted sides. A tap
// outside it (but not on a passthrough view) dismisses it. Where the width
// is compact it adapts, by default to a sheet (its adaptive sheet
// controller), unless the delegate answers None.
class OsPopoverPresentationController : public OsPresentationController {
public:
    static std::shared_ptr<OsPopoverPresentationController> create(std::shared_ptr<OsViewController> const& presented);
    static constexpr double arrowLength = 13;
    static constexpr OsSize defaultContentSize { 320, 480 };

    std::shared_ptr<OsView> sourceView() const { return m_sourceView.lock(); }
    void setSourceView(std::shared_ptr<OsView> const& view) { m_sourceView = view; }
    // In the source view's coordinates; empty means its bounds.
    std::optional<OsRect> sourceRect() const { return m_sourceRect; }
    void setSourceRect(std::optional<OsRect> rect) { m_sourceRect = rect; }
    OsPopoverArrowDirection permittedArrowDirections() const { return m_permittedArrowDirections; }
    void setPermittedArrowDirections(OsPopoverArrowDirection directions) { m_permittedArrowDirections = directions; }
    // The side the arrow is on, once placed; Unknown before, and when the
    // presentation adapted.
    OsPopoverArrowDirection arrowDirection() const { return m_arrowDirection; }
    std::vector<std::weak_ptr<OsView>> const& passthroughViews() const { return m_passthroughViews; }
    void setPassthroughViews(std::vector<std::weak_ptr<OsView>>);
    std::optional<OsColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<OsColor> color) { m_backgroundColor = std::move(color); }
    // The popover keeps this far from the container's edges.
    OsEdgeInsets popoverLayoutMargins() const { return m_layoutMargins; }
    void setPopoverLayoutMargins(OsEdgeInsets margins) { m_layoutMargins = margins; }
    bool canOverlapSourceViewRect() const { return m_canOverlapSourceViewRect; }
    void setCanOverlapSourceViewRect(bool value) { m_canOverlapSourceViewRect = value; }
    // The sheet controller that takes over when the popover adapts to a sheet.
    std::shared_ptr<OsSheetPresentationController> adaptiveSheetPresentationController();
    // Whether the presentation shows as a popover (did not adapt).
    bool isPresentedAsPopover() const;
    // The arrow's view in the container, while shown as a popover.
    std::shared_ptr<OsView> arrowView() const { return m_arrowView; }

    OsRect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

protected:
    OsModalPresentationStyle adaptivePresentationStyleForTraitCollection(OsTraitCollection const&) const override;

private:
    OsPopoverPresentationController() = default;
    // The source rectangle in the container's coordinates.
    std::optional<OsRect> sourceRectInContainer() const;
    void tappedOutside();

    std::weak_ptr<OsView> m_sourceView;
    std::optional<OsRect> m_sourceRect;
    OsPopoverArrowDirection m_permittedArrowDirections { OsPopoverArrowDirectionAny };
    mutable OsPopoverArrowDirection m_arrowDirection { OsPopoverArrowDirectionUnknown };
    std::vector<std::weak_ptr<OsView>> m_passthroughViews;
    std::optional<OsColor> m_backgroundColor;
    OsEdgeInsets m_layoutMargins { 10, 10, 10, 10 };
    bool m_canOverlapSourceViewRect { false };
    std::shared_ptr<OsSheetPresentationController> m_adaptiveSheet;
    std::shared_ptr<OsDismissalView> m_dismissalView;
    // The arrow drawn between the popover and its source.
    std::shared_ptr<OsView> m_arrowView;
};
