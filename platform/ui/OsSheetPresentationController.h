#pragma once

#include "OsPresentationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsDismissalView;
class OsPanGestureRecognizer;
class OsSheetPresentationController;

using OsSheetPresentationControllerDetentIdentifier = std::string;
inline constexpr char const* OsSheetPresentationControllerDetentIdentifierMedium = "com.kestrane.sheet.detent.medium";
inline constexpr char const* OsSheetPresentationControllerDetentIdentifierLarge = "com.kestrane.sheet.detent.large";

// What a custom detent's resolver is told: the traits of the container and
// the tallest a detent may be.
struct OsSheetPresentationControllerDetentResolutionContext {
    OsTraitCollection containerTraitCollection;
    double maximumDetentValue { 0 };
};

// A height a sheet rests at: medium (half the tallest), large (the
// tallest), or a custom height from a resolver (an empty answer leaves the
// detent out).
class OsSheetPresentationControllerDetent : public OsObject {
public:
    using Resolver = std::function<std::optional<double>(OsSheetPresentationControllerDetentResolutionContext const&)>;
    static std::shared_ptr<OsSheetPresentationControllerDetent> mediumDetent();
    static std::shared_ptr<OsSheetPresentationControllerDetent> largeDetent();
    static std::shared_ptr<OsSheetPresentationControllerDetent> customDetentWithIdentifier(OsSheetPresentationControllerDetentIdentifier, Resolver);
    OsSheetPresentationControllerDetentIdentifier const& identifier() const { return m_identifier; }
    std::optional<double> resolvedValueInContext(OsSheetPresentationControllerDetentResolutionContext const&) const;

private:
    OsSheetPresentationControllerDetent() = default;
    OsSheetPresentationControllerDetentIdentifier m_identifier;
    Resolver m_resolver;
};

class OsSheetPresentationControllerDelegate : public OsAdaptivePresentationControllerDelegate {
public:
    // The user dragged the sheet to another detent.
    virtual void sheetPresentationControllerDidChangeSelectedDetentIdentifier(OsSheetPresentationController&) { }
};

// A presented view controller as a sheet attached to the bottom of the
// container, resting at one of its detents. Dragging it (by its grabber or
// anywhere on it) moves it between detents; dragging it below the smallest
// dismisses it when allowed, and a tap on the dimmed area does too. Where
// the width is regular (a tablet) a sheet is the centred card of its style
// and detents do not apply, unless it is edge-attached in a compact height.
class OsSheetPresentationController : public OsPresentationController {
public:
    static std::shared_ptr<OsSheetPresentationController> create(std::shared_ptr<OsViewController> const& presented);
    static constexpr double topGap = 10;
    static constexpr OsSize grabberSize { 36, 5 };

    std::vector<std::shared_ptr<OsSheetPresentationControllerDetent>> const& detents() const { return m_detents; }
    // An empty list stands for the large detent alone.
    void setDetents(std::vector<std::shared_ptr<OsSheetPresentationControllerDetent>>);
    // The detent the sheet rests at; empty means the smallest.
    std::optional<OsSheetPresentationControllerDetentIdentifier> selectedDetentIdentifier() const { return m_selected; }
    // Moves the sheet at once (inside animateChanges, animated).
    void setSelectedDetentIdentifier(std::optional<OsSheetPresentationControllerDetentIdentifier>);
    // Up to this detent the presenter is not dimmed and stays usable; empty:
    // always dimmed.
    std::optional<OsSheetPresentationControllerDetentIdentifier> largestUndimmedDetentIdentifier() const { return m_largestUndimmed; }
    void setLargestUndimmedDetentIdentifier(std::optional<OsSheetPresentationControllerDetentIdentifier>);
    bool prefersGrabberVisible() const { return m_prefersGrabberVisible; }
    void setPrefersGrabberVisible(bool);
    bool prefersEdgeAttachedInCompactHeight() const { return m_edgeAttachedInCompactHeight; }
    void setPrefersEdgeAttachedInCompactHeight(bool value) { m_edgeAttachedInCompactHeight = value; }
    bool widthFollowsPreferredContentSizeWhenEdgeAttached() const { return m_widthFollowsPreferredContentSize; }
    void setWidthFollowsPreferredContentSizeWhenEdgeAttached(bool value) { m_widthFollowsPreferredContentSize = value; }
    double preferredCornerRadius() const { return m_preferredCornerRadius; }
    void setPreferredCornerRadius(double);
    // Changes made in the block (detents, selected detent) move the sheet
    // with an animation.
    void animateChanges(std::function<void()> const&);
    // The custom detents' values are asked again (their inputs changed).
    void invalidateDetents();

    // The resting heights, smallest first, as resolved now.
    std::vector<std::pair<OsSheetPresentationControllerDetentIdentifier, double>> resolvedDetents() const;
    // Whether detents apply where the sheet is shown (else it is a card).
    bool usesDetents() const;
    std::shared_ptr<OsView> grabberView() const;
    std::shared_ptr<OsView> dimmingView() const;

    OsRect frameOfPresentedViewInContainerView() const override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

private:
    friend class OsPopoverPresentationController;
    OsSheetPresentationController() = default;
    OsSheetPresentationControllerDetentResolutionContext resolutionContext() const;
    std::optional<double> selectedHeight() const;
    // Moves the sheet, grabber and dimming to the current state.
    void applyState(bool animated);
    void handlePan();

    std::vector<std::shared_ptr<OsSheetPresentationControllerDetent>> m_detents;
    std::optional<OsSheetPresentationControllerDetentIdentifier> m_selected;
    std::optional<OsSheetPresentationControllerDetentIdentifier> m_largestUndimmed;
    bool m_prefersGrabberVisible { false };
    bool m_edgeAttachedInCompactHeight { false };
    bool m_widthFollowsPreferredContentSize { false };
    double m_preferredCornerRadius { 10 };
    bool m_animatingChanges { false };
    std::shared_ptr<OsView> m_grabber;
    std::shared_ptr<OsDismissalView> m_dimming;
    std::shared_ptr<OsPanGestureRecognizer> m_pan;
    double m_dragStartHeight { 0 };
    std::optional<double> m_dragHeight;
};
