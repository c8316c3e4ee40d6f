#pragma once

#include "OsAffineTransform.h"
#include "OsAccessibility.h"
#include "OsColor.h"
#include "OsGeometry.h"
#include "OsImage.h"
#include "OsLayer.h"
#include "OsObject.h"
#include "OsTraitCollection.h"
#include "OsLayoutConstraint.h"
#include "OsResponder.h"
#include "OsTimingParameters.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsGraphicsContext;
class OsGestureRecognizer;
class OsViewController;
class OsWindow;

// Which parts of a view's frame stretch when its superview's bounds change.
using OsViewAutoresizing = uint64_t;
inline constexpr OsViewAutoresizing OsViewAutoresizingNone = 0;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleLeftMargin = 1 << 0;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleWidth = 1 << 1;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleRightMargin = 1 << 2;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleTopMargin = 1 << 3;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleHeight = 1 << 4;
inline constexpr OsViewAutoresizing OsViewAutoresizingFlexibleBottomMargin = 1 << 5;

// Animation options; the raw values are the platform's.
using OsViewAnimationOptions = uint64_t;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionLayoutSubviews = 1 << 0;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionAllowUserInteraction = 1 << 1;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionBeginFromCurrentState = 1 << 2;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionCurveEaseInOut = 0;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionCurveEaseIn = 1 << 16;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionCurveEaseOut = 2 << 16;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionCurveLinear = 3 << 16;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionNone = 0 << 20;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionFlipFromLeft = 1 << 20;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionFlipFromRight = 2 << 20;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionCurlUp = 3 << 20;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionCurlDown = 4 << 20;
inline constexpr OsViewAnimationOptions OsViewAnimationOptionTransitionCrossDissolve = 5 << 20;

// A rectangle of the headless screen: geometry, a place in the view tree,
// visibility, accessibility attributes and layout hooks. Views are made and
// changed on the main thread only.
class OsView : public OsResponder, public OsLayoutItem {
public:
    static std::shared_ptr<OsView> create(OsRect frame = OsRectZero);
    ~OsView() override;

    // Geometry. The frame is in the superview's coordinates; the bounds'
    // size follows the frame's size and its origin is the view's own.
    OsRect frame() const { return m_frame; }
    void setFrame(OsRect);
    OsRect bounds() const { return m_bounds; }
    void setBounds(OsRect);
    OsPoint center() const;
    void setCenter(OsPoint);

    // The view tree. Later subviews are drawn above earlier ones.
    std::shared_ptr<OsView> superview() const;
    std::vector<std::shared_ptr<OsView>> const& subviews() const { return m_subviews; }
    std::shared_ptr<OsWindow> window() const;
    // Adding a view that is already a subview moves it to the front; adding
    // the view itself or one of its ancestors is refused (and reported).
    void addSubview(std::shared_ptr<OsView> const&);
    void insertSubviewAtIndex(std::shared_ptr<OsView> const&, size_t index);
    void insertSubviewAboveSubview(std::shared_ptr<OsView> const&, std::shared_ptr<OsView> const& sibling);
    void insertSubviewBelowSubview(std::shared_ptr<OsView> const&, std::shared_ptr<OsView> const& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(std::shared_ptr<OsView> const&);
    void sendSubviewToBack(std::shared_ptr<OsView> const&);
    // True for the view itself too.
    bool isDescendantOfView(OsView const*) const;
    // The first view with the tag, depth first, the view itself included.
    std::shared_ptr<OsView> viewWithTag(int64_t tag);

    // Appearance.
    bool isHidden() const { return m_hidden; }
    virtual void setHidden(bool);
    double alpha() const { return m_alpha; }
    void setAlpha(double);
    std::optional<OsColor> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<OsColor>);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    OsViewAutoresizing autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(OsViewAutoresizing mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool value) { m_autoresizesSubviews = value; }

    // Drawing: the view's layer and what the renderer draws for it.
    // The layer carries the border, corners, shadow, mask, blend mode, blur
    // and backdrop; background colour, alpha and hidden are shared with it.
    std::shared_ptr<OsLayer> const& layer() const { return m_layer; }
    // Applied about the view's centre.
    OsAffineTransform transform() const { return m_layer->transform(); }
    void setTransform(OsAffineTransform);
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    // The view's own tint, else its superview's, else the system tint.
    OsColor tintColor() const;
    void setTintColor(std::optional<OsColor>);
    // The tint of the view's class appearance: kept unless the view's own
    // tint was set.
    void setAppearanceTintColor(OsColor);
    OsViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(OsViewContentMode);
    OsUserInterfaceStyle overrideUserInterfaceStyle() const { return m_overrideUserInterfaceStyle; }
    void setOverrideUserInterfaceStyle(OsUserInterfaceStyle);
    // The window scene's traits (the screen's outside a scene), with the
    // nearest override of the interface style.
    OsTraitCollection traitCollection() const;
    // Called on a view and its subviews when an override of the interface
    // style changed their traits.
    virtual void traitCollectionDidChange(OsTraitCollection const& previousTraitCollection) { }
    // Custom drawing in the view's bounds, above the background and below
    // the subviews.
    virtual void drawRect(OsGraphicsContext&, OsRect const& bounds) { }
    // Asks the screen to draw the view again.
    void setNeedsDisplay();
    // Views whose pixels come from elsewhere (web views) answer their
    // latest picture, which the renderer draws in their bounds, and the
    // native widget a window places at their frame instead.
    virtual std::optional<OsImage> contributedSnapshot() const { return std::nullopt; }
    virtual void* contributedNativeWidget() const { return nullptr; }
    // The window stopped showing the native widget (the view left the
    // window, or the window closed): the view takes it back.
    virtual void contributedNativeWidgetWasReleased() { }
    // Brings contributedSnapshot up to date with what the view shows now;
    // done runs once, on the main queue, when it is (or could not be).
    virtual void updateContributedSnapshot(std::function<void()> done);
    // A picture of the view and its subviews (of rect, in the view's bounds
    // coordinates); scale 0 is the screen's.
    OsImage snapshotImage(std::optional<OsRect> rect = std::nullopt, double scale = 0) const;
    // A view showing a picture of this one, of the view's size.
    std::shared_ptr<OsView> snapshotViewAfterScreenUpdates(bool afterUpdates);
    std::shared_ptr<OsView> resizableSnapshotViewFromRect(OsRect, bool afterUpdates, OsEdgeInsets capInsets);

    // Accessibility. Labels and buttons answer their text when no label was set.
    virtual std::string accessibilityLabel() const { return m_accessibilityLabel; }
    void setAccessibilityLabel(std::string label) { m_accessibilityLabel = std::move(label); }
    std::string const& accessibilityIdentifier() const { return m_accessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { m_accessibilityIdentifier = std::move(identifier); }
    std::string const& accessibilityHint() const { return m_accessibilityHint; }
    void setAccessibilityHint(std::string hint) { m_accessibilityHint = std::move(hint); }
    virtual bool isAccessibilityElement() const { return m_isAccessibilityElement; }
    void setIsAccessibilityElement(bool value) { m_isAccessibilityElement = value; }
    // Traits, value, actions, rotors and child elements the screen reader
    // reads from the view.
    virtual OsAccessibilityTraits accessibilityTraits() const { return m_accessibilityTraits; }
    void setAccessibilityTraits(OsAccessibilityTraits traits) { m_accessibilityTraits = traits; }
    virtual std::string accessibilityValue() const { return m_accessibilityValue; }
    void setAccessibilityValue(std::string value) { m_accessibilityValue = std::move(value); }
    std::vector<std::shared_ptr<OsAccessibilityCustomAction>> const& accessibilityCustomActions() const { return m_accessibilityCustomActions; }
    void setAccessibilityCustomActions(std::vector<std::shared_ptr<OsAccessibilityCustomAction>> actions) { m_accessibilityCustomActions = std::move(actions); }
    std::vector<std::shared_ptr<OsAccessibilityCustomRotor>> const& accessibilityCustomRotors() const { return m_accessibilityCustomRotors; }
    void setAccessibilityCustomRotors(std::vector<std::shared_ptr<OsAccessibilityCustomRotor>> rotors) { m_accessibilityCustomRotors = std::move(rotors); }
    // Elements in reading order, in place of the subviews.
    std::vector<std::shared_ptr<OsObject>> const& accessibilityElements() const { return m_accessibilityElements; }
    void setAccessibilityElements(std::vector<std::shared_ptr<OsObject>> elements) { m_accessibilityElements = std::move(elements); }
    bool accessibilityElementsHidden() const { return m_accessibilityElementsHidden; }
    void setAccessibilityElementsHidden(bool value) { m_accessibilityElementsHidden = value; }
    bool accessibilityViewIsModal() const { return m_accessibilityViewIsModal; }
    void setAccessibilityViewIsModal(bool value) { m_accessibilityViewIsModal = value; }
    std::string const& accessibilityLanguage() const { return m_accessibilityLanguage; }
    void setAccessibilityLanguage(std::string language) { m_accessibilityLanguage = std::move(language); }
    // The adjustable trait's steps; the defaults do nothing.
    virtual void accessibilityIncrement() { }
    virtual void accessibilityDecrement() { }
    // Performs the view's default action, as a tap would; false when the view
    // has none. The default runs the tap actions.
    virtual bool accessibilityActivate();

    // Actions run when the view is tapped (a tap recogniser's target). The
    // token removes the action again.
    uint64_t addTapAction(std::function<void()>);
    void removeTapAction(uint64_t token);
    bool hasTapActions() const { return !m_tapActions.empty(); }

    // Layout: layoutSubviews runs in the layout pass after setNeedsLayout (on
    // a later turn of the main loop for views in a window), or at once in
    // layoutIfNeeded. A size change of the bounds marks the view.
    virtual void layoutSubviews() { }
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    virtual OsSize sizeThatFits(OsSize) const { return m_bounds.size; }
    void sizeToFit();

    // Tree hooks, for subclasses.
    virtual void willMoveToSuperview(OsView* newSuperview) { }
    virtual void didMoveToSuperview() { }
    virtual void willMoveToWindow(OsWindow* newWindow) { }
    virtual void didMoveToWindow() { }
    virtual void didAddSubview(OsView&) { }
    virtual void willRemoveSubview(OsView&) { }
    // A subview was hidden or shown, or its intrinsic size changed.
    virtual void subviewLayoutInputsDidChange(OsView&) { }

    // The view controller whose root view this is, if any.
    std::shared_ptr<OsViewController> owningViewController() const;

    // The view tree as text, one view per line, indented by depth: class,
    // frame, and the attributes that are not at their defaults.
    std::string dumpViewTree() const;
    // Appends " key=value" attributes of this view for the dump.
    virtual void appendDumpAttributes(std::string&) const;

    // Animations on OsClock: the block sets the model values at once and the
    // screen (presentationFrame and the like) moves between the old and new
    // values over the duration with the options' curve; the completion runs
    // once at the end, on the main run loop, with finished false when the
    // animation was removed first (the view left its window). With nothing
    // to animate, or animations off, it runs on the next turn.
    static void animateWithDuration(double duration, double delay, OsViewAnimationOptions,
        std::function<void()> const& animations, std::function<void(bool finished)> completion);
    static void animateWithDuration(double duration, std::function<void()> const& animations,
        std::function<void(bool finished)> completion = {});
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool);
    static void performWithoutAnimation(std::function<void()> const&);

    // Whether the view is in a window that is shown.
    bool isInVisibleWindow() const;

    // ---- Layout: constraints, guides, intrinsic size ----
    std::shared_ptr<OsLayoutItem> layoutItemPointer() override { return std::shared_ptr<OsLayoutItem>(sharedAs<OsView>(), this); }
    OsView* layoutOwnerView() const override { return const_cast<OsView*>(this); }
    OsLayoutXAxisAnchor leadingAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Leading }; }
    OsLayoutXAxisAnchor trailingAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Trailing }; }
    OsLayoutXAxisAnchor leftAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Left }; }
    OsLayoutXAxisAnchor rightAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Right }; }
    OsLayoutXAxisAnchor centerXAnchor() { return { layoutItemPointer(), OsLayoutAttribute::CenterX }; }
    OsLayoutYAxisAnchor topAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Top }; }
    OsLayoutYAxisAnchor bottomAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Bottom }; }
    OsLayoutYAxisAnchor centerYAnchor() { return { layoutItemPointer(), OsLayoutAttribute::CenterY }; }
    OsLayoutYAxisAnchor firstBaselineAnchor() { return { layoutItemPointer(), OsLayoutAttribute::FirstBaseline }; }
    OsLayoutYAxisAnchor lastBaselineAnchor() { return { layoutItemPointer(), OsLayoutAttribute::LastBaseline }; }
    OsLayoutDimension widthAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Width }; }
    OsLayoutDimension heightAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Height }; }
    // True (the default) keeps the frame as set (and autoresized); false lets
    // constraints place the view.
    bool translatesAutoresizingMaskIntoConstraints() const { return m_translatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool);
    // The size the content wants; OsViewNoIntrinsicMetric (-1) on an axis
    // without one. Constraints hold it with the hugging (not larger) and
    // compression-resistance (not smaller) priorities.
    static constexpr double OsViewNoIntrinsicMetric = -1;
    virtual OsSize intrinsicContentSize() const { return { OsViewNoIntrinsicMetric, OsViewNoIntrinsicMetric }; }
    void invalidateIntrinsicContentSize();
    OsLayoutPriority contentHuggingPriorityForAxis(OsLayoutConstraintAxis axis) const { return m_hugging[int(axis)]; }
    void setContentHuggingPriorityForAxis(OsLayoutPriority, OsLayoutConstraintAxis);
    OsLayoutPriority contentCompressionResistancePriorityForAxis(OsLayoutConstraintAxis axis) const { return m_compression[int(axis)]; }
    void setContentCompressionResistancePriorityForAxis(OsLayoutPriority, OsLayoutConstraintAxis);
    // Constraints kept by this view (activation keeps each on the nearest
    // common ancestor of its items).
    std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints() const { return m_constraints; }
    void addConstraint(std::shared_ptr<OsLayoutConstraint> const&);
    void addConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const&);
    void removeConstraint(std::shared_ptr<OsLayoutConstraint> const&);
    void removeConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const&);
    // The update-constraints pass runs before layout, deepest views first.
    virtual void updateConstraints() { }
    void setNeedsUpdateConstraints();
    bool needsUpdateConstraints() const { return m_needsUpdateConstraints; }
    void updateConstraintsIfNeeded();
    // The smallest (or given) size the constraints allow, at fitting
    // priorities, without moving the view.
    OsSize systemLayoutSizeFittingSize(OsSize target);
    OsSize systemLayoutSizeFittingSize(OsSize target, OsLayoutPriority horizontalFitting, OsLayoutPriority verticalFitting);
    // Margins and guides. The safe area follows the window's insets (none
    // on this device unless set on the window) within the view.
    OsEdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(OsEdgeInsets);
    bool preservesSuperviewLayoutMargins() const { return m_preservesSuperviewLayoutMargins; }
    void setPreservesSuperviewLayoutMargins(bool value) { m_preservesSuperviewLayoutMargins = value; }
    OsEdgeInsets safeAreaInsets() const;
    void setSafeAreaInsetsForWindow(OsEdgeInsets);
    virtual void safeAreaInsetsDidChange() { }
    virtual void layoutMarginsDidChange() { }
    std::shared_ptr<OsLayoutGuide> safeAreaLayoutGuide();
    std::shared_ptr<OsLayoutGuide> layoutMarginsGuide();
    std::shared_ptr<OsLayoutGuide> readableContentGuide();
    void addLayoutGuide(std::shared_ptr<OsLayoutGuide> const&);
    void removeLayoutGuide(std::shared_ptr<OsLayoutGuide> const&);
    std::vector<std::shared_ptr<OsLayoutGuide>> const& layoutGuides() const { return m_layoutGuides; }
    // The insets of a system guide within the bounds.
    OsEdgeInsets insetsForGuide(OsLayoutGuide const&) const;
    static constexpr double readableContentWidth = 672;
    static OsView* nearestCommonAncestor(OsView* a, OsView* b);
    void installConstraint(std::shared_ptr<OsLayoutConstraint> const&);
    static void uninstallConstraint(OsLayoutConstraint&);

    // ---- Motion ----
    // What the screen shows while the frame, bounds, alpha, transform or
    // background colour animate (the
    // model values otherwise). Animation blocks set the model at once.
    OsRect presentationFrame() const;
    OsRect presentationBounds() const;
    double presentationAlpha() const;
    OsAffineTransform presentationTransform() const;
    std::optional<OsColor> presentationBackgroundColor() const;
    // A spring with a damping ratio (1: no overshoot) and an initial velocity
    // (in distances per second), squeezed or stretched to the duration.
    static void animateWithDuration(double duration, double delay, double dampingRatio, double initialSpringVelocity,
        OsViewAnimationOptions, std::function<void()> const& animations, std::function<void(bool finished)> completion);
    // A spring of mass, stiffness and damping, running for its own settling
    // duration; the completion runs then.
    static void animateWithSpringParameters(OsSpringTimingParameters const&, double delay, OsViewAnimationOptions,
        std::function<void()> const& animations, std::function<void(bool finished)> completion);
    // Changes the view's content at once and blends the screen over.
    static void transitionWithView(std::shared_ptr<OsView> const&, double duration, OsViewAnimationOptions,
        std::function<void()> const& animations, std::function<void(bool finished)> completion);
    // Replaces one view by another in its superview, blending.
    static void transitionFromView(std::shared_ptr<OsView> const& fromView, std::shared_ptr<OsView> const& toView, double duration,
        OsViewAnimationOptions, std::function<void(bool finished)> completion);
    // The options of the last transition, for the renderer.
    OsViewAnimationOptions transitionOptions() const { return m_transitionOptions; }

    // ---- Input: responder chain, hit testing, conversion ----
    // The view controller whose root view this is, else the superview.
    std::shared_ptr<OsResponder> nextResponder() const override;
    std::shared_ptr<OsWindow> responderWindow() const override { return window(); }
    // The deepest view under the point (in this view's coordinates) that
    // takes touches: subviews front to back, then the view itself. A hidden
    // view, one with alpha below 0.01, or one with user interaction off is
    // skipped with its subtree; so are points outside pointInside. Override
    // either to widen, narrow or redirect hits.
    virtual std::shared_ptr<OsView> hitTest(OsPoint, OsEvent const*);
    virtual bool pointInside(OsPoint, OsEvent const*) const;
    // Conversion between the coordinates of two views of one tree (null
    // means the window, or the root of the tree when it has no window).
    OsPoint convertPointToView(OsPoint, OsView const* view) const;
    OsPoint convertPointFromView(OsPoint, OsView const* view) const;
    OsRect convertRectToView(OsRect, OsView const* view) const;
    OsRect convertRectFromView(OsRect, OsView const* view) const;
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool value) { m_multipleTouchEnabled = value; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool value) { m_exclusiveTouch = value; }
    // Gesture recognisers see the touches of this view and its subviews
    // before the views do.
    void addGestureRecognizer(std::shared_ptr<OsGestureRecognizer> const&);
    void removeGestureRecognizer(std::shared_ptr<OsGestureRecognizer> const&);
    std::vector<std::shared_ptr<OsGestureRecognizer>> const& gestureRecognizers() const { return m_gestureRecognizers; }
    // Whether a recogniser of this view (or one below) may begin; the
    // default says yes.
    virtual bool gestureRecognizerShouldBegin(OsGestureRecognizer&) { return true; }
    // Interactions (context menus and the like) add behaviour to the view.
    void addInteraction(std::shared_ptr<class OsInteraction> const&);
    void removeInteraction(std::shared_ptr<class OsInteraction> const&);
    std::vector<std::shared_ptr<class OsInteraction>> const& interactions() const { return m_interactions; }
    // A view with tap actions runs them when a touch that began in it ends
    // inside it without having moved far.
    void touchesEnded(OsTouchSet const&, OsEvent const*) override;

    // Text forms used by the dump: quoted with C escapes; numbers without
    // trailing zeros ("12", "0.5").
    static std::string dumpQuoted(std::string const&);
    static std::string dumpNumber(double);

protected:
    explicit OsView(OsRect frame);
    // The topmost ancestor (the view itself when it has no superview).
    OsView* rootAncestor() const;
    // Swaps a view kept in a member slot (background, header, footer): the old
    // one leaves the tree, the new one is added at the back (atBack) or on top.
    void replaceSlotSubview(std::shared_ptr<OsView>& slot, std::shared_ptr<OsView> view, bool atBack);
private:
    friend class OsViewController;
    friend class OsWindow;

    void moveSubview(std::shared_ptr<OsView> const& view, size_t index);
    void detachSubview(OsView&);
    void notifyWillMoveToWindow(OsWindow*);
    void notifyDidMoveToWindow();
    void resizeSubviews(OsSize oldSize);
    void runLayout();
    void dumpInto(std::string&, int depth) const;
    // Appearance callbacks of the view controllers whose views are in this
    // subtree, in tree order (parents first).
    void forEachOwnedViewController(std::function<void(OsViewController&)> const&);

    OsRect m_frame;
    OsRect m_bounds;
    OsView* m_superview { nullptr };
    std::vector<std::shared_ptr<OsView>> m_subviews;
    std::weak_ptr<OsViewController> m_viewController;
    bool m_hidden { false };
    double m_alpha { 1 };
    std::optional<OsColor> m_backgroundColor;
    bool m_opaque { true };
    bool m_userInteractionEnabled { true };
    int64_t m_tag { 0 };
    OsViewAutoresizing m_autoresizingMask { OsViewAutoresizingNone };
    bool m_autoresizesSubviews { true };
    bool m_needsLayout { true };
    bool m_isAccessibilityElement { false };
    std::string m_accessibilityLabel;
    std::string m_accessibilityIdentifier;
    std::string m_accessibilityHint;
    OsAccessibilityTraits m_accessibilityTraits { OsAccessibilityTraitNone };
    std::string m_accessibilityValue;
    std::string m_accessibilityLanguage;
    std::vector<std::shared_ptr<OsAccessibilityCustomAction>> m_accessibilityCustomActions;
    std::vector<std::shared_ptr<OsAccessibilityCustomRotor>> m_accessibilityCustomRotors;
    std::vector<std::shared_ptr<OsObject>> m_accessibilityElements;
    bool m_accessibilityElementsHidden { false };
    bool m_accessibilityViewIsModal { false };
    std::vector<std::pair<uint64_t, std::function<void()>>> m_tapActions;
    bool m_multipleTouchEnabled { false };
    bool m_exclusiveTouch { false };
    OsViewAnimationOptions m_transitionOptions { 0 };
    bool m_translatesAutoresizingMask { true };
    bool m_needsUpdateConstraints { false };
    bool m_preservesSuperviewLayoutMargins { false };
    OsLayoutPriority m_hugging[2] { OsLayoutPriorityDefaultLow, OsLayoutPriorityDefaultLow };
    OsLayoutPriority m_compression[2] { OsLayoutPriorityDefaultHigh, OsLayoutPriorityDefaultHigh };
    OsEdgeInsets m_layoutMargins { 8, 8, 8, 8 };
    std::optional<OsEdgeInsets> m_windowSafeAreaInsets;
    std::vector<std::shared_ptr<OsLayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<OsLayoutGuide>> m_layoutGuides;
    std::shared_ptr<OsLayoutGuide> m_safeAreaGuide;
    std::shared_ptr<OsLayoutGuide> m_marginsGuide;
    std::shared_ptr<OsLayoutGuide> m_readableGuide;
    void updateConstraintsInTree();
    void geometryChangedForLayout(bool sizeChanged);
    void recordAnimatedRect(char const* key, OsRect from, OsRect to);
    std::vector<std::shared_ptr<OsGestureRecognizer>> m_gestureRecognizers;
    std::vector<std::shared_ptr<class OsInteraction>> m_interactions;
    uint64_t m_nextTapToken { 1 };

    // Drawing.
    std::shared_ptr<OsLayer> m_layer;
    std::optional<OsColor> m_tintColor;
    bool m_tintColorFromAppearance { false };
    OsViewContentMode m_contentMode { OsViewContentMode::ScaleToFill };
    OsUserInterfaceStyle m_overrideUserInterfaceStyle { OsUserInterfaceStyle::Unspecified };
};
