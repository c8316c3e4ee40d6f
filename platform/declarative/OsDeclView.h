#pragma once

#include "OsDeclCore.h"

#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

enum class OsBlurEffectStyle : int64_t;
enum class OsDeclMaterial;
class OsDeclElement;
class OsDeclNode;
class OsDeclContext;
class OsView;
struct OsDeclPreferences;

// A view description: an immutable value that says what to show. Views are
// cheap to copy (they share their description) and are composed by
// constructors (OsDeclText, OsDeclVStack, …) and modifiers (padding, frame,
// background, …), each of which returns a new view around the old one.
// A graph (OsDeclGraph) turns a description into live elements that keep
// state, lay out and are shown by a hosting view.
class OsDeclView {
public:
    OsDeclView(); // an empty view: takes no space, shows nothing
    explicit OsDeclView(std::shared_ptr<OsDeclNode const> node) : m_node(std::move(node)) { }

    std::shared_ptr<OsDeclNode const> const& node() const { return m_node; }

    // Identity: an explicit identifier; a view whose identifier changes is
    // a new view (its state starts over).
    OsDeclView id(std::string identifier) const;

    // Layout.
    OsDeclView padding(OsFloat length = OsDeclDefaultPadding) const;
    OsDeclView padding(OsDeclEdgeSet edges, OsFloat length = OsDeclDefaultPadding) const;
    OsDeclView padding(OsDeclEdgeInsets insets) const;
    // A fixed frame: a missing dimension takes the child's size.
    OsDeclView frame(std::optional<OsFloat> width, std::optional<OsFloat> height, OsDeclAlignment = {}) const;
    // A flexible frame: the child's size clamped between the bounds; an
    // infinite maximum takes all the space offered.
    struct FlexibleFrame {
        std::optional<OsFloat> minWidth, idealWidth, maxWidth;
        std::optional<OsFloat> minHeight, idealHeight, maxHeight;
        OsDeclAlignment alignment {};
    };
    OsDeclView frame(FlexibleFrame) const;
    OsDeclView fixedSize(bool horizontal = true, bool vertical = true) const;
    OsDeclView layoutPriority(double) const;
    OsDeclView offset(OsFloat x, OsFloat y) const;
    OsDeclView zIndex(double) const;
    OsDeclView background(OsDeclView, OsDeclAlignment = {}) const;
    OsDeclView background(OsColor) const;
    // A backdrop material behind the view (rounded when cornerRadius > 0).
    OsDeclView background(OsDeclMaterial, OsFloat cornerRadius = 0) const;
    OsDeclView overlay(OsDeclView, OsDeclAlignment = {}) const;
    OsDeclView ignoresSafeArea() const;
    OsDeclView aspectRatio(std::optional<OsFloat> ratio, bool fill = false) const;
    // Sets this view's value of an alignment's guide, computed from its
    // dimensions (its size and its other guides); stacks, overlays,
    // backgrounds and frames align children by these values.
    OsDeclView alignmentGuide(OsDeclHorizontalAlignment, std::function<OsFloat(OsDeclViewDimensions const&)>) const;
    OsDeclView alignmentGuide(OsDeclVerticalAlignment, std::function<OsFloat(OsDeclViewDimensions const&)>) const;

    // Environment.
    template<class T> OsDeclView environment(OsDeclEnvironmentKey<T> const& key, T value) const
    {
        return environmentBox(&key, OsDeclMakeBox<T>(std::move(value)));
    }
    template<class T> OsDeclView environmentObject(std::shared_ptr<T> object) const
    {
        return environmentObjectOfType(typeid(T), std::move(object));
    }
    OsDeclView foregroundColor(std::optional<OsColor>) const;
    OsDeclView tint(OsColor) const;
    OsDeclView font(OsDeclFont) const;
    OsDeclView lineLimit(std::optional<int>) const;
    OsDeclView disabled(bool) const;
    OsDeclView layoutDirection(OsDeclLayoutDirection) const;

    // Preferences.
    template<class T> OsDeclView preference(OsDeclPreferenceKey<T> const& key, T value) const
    {
        return preferenceBox(&key, OsDeclMakeBox<T>(std::move(value)), OsDeclMakeBox<T>(key.defaultValue), [&key](std::shared_ptr<OsDeclBoxBase const>& acc, std::shared_ptr<OsDeclBoxBase const> const& next) {
            T merged = static_cast<OsDeclBox<T> const&>(*acc).value;
            key.reduce(merged, static_cast<OsDeclBox<T> const&>(*next).value);
            acc = OsDeclMakeBox<T>(std::move(merged));
        });
    }
    // Called after an update when the subtree's combined value changed (and
    // once with the first value).
    template<class T> OsDeclView onPreferenceChange(OsDeclPreferenceKey<T> const& key, std::function<void(T const&)> action) const
    {
        return onPreferenceChangeBox(&key, OsDeclMakeBox<T>(key.defaultValue),
            [&key](std::shared_ptr<OsDeclBoxBase const>& acc, std::shared_ptr<OsDeclBoxBase const> const& next) {
                T merged = static_cast<OsDeclBox<T> const&>(*acc).value;
                key.reduce(merged, static_cast<OsDeclBox<T> const&>(*next).value);
                acc = OsDeclMakeBox<T>(std::move(merged));
            },
            [action](OsDeclBoxBase const& box) { action(static_cast<OsDeclBox<T> const&>(box).value); });
    }

    // Life cycle. onAppear runs when the view's element is created, after the
    // update that created it; onDisappear when it is removed. onChange runs
    // when the observed value differs from the one of the previous update.
    // A task starts on appear and its cancellation flag is set on disappear
    // (or when its identifier changes, which starts a new one).
    OsDeclView onAppear(std::function<void()>) const;
    OsDeclView onDisappear(std::function<void()>) const;
    template<class T> OsDeclView onChange(T value, std::function<void(T const& oldValue, T const& newValue)> action) const
    {
        return onChangeBox(OsDeclMakeBox<T>(std::move(value)), [action](OsDeclBoxBase const& o, OsDeclBoxBase const& n) {
            action(static_cast<OsDeclBox<T> const&>(o).value, static_cast<OsDeclBox<T> const&>(n).value);
        });
    }
    using TaskCancelled = std::shared_ptr<bool const>;
    OsDeclView task(std::function<void(TaskCancelled)>, std::string identifier = {}) const;

    // Appearance (recorded on the element and drawn by the hosting view).
    OsDeclView opacity(double) const;
    OsDeclView cornerRadius(OsFloat) const;
    OsDeclView clipped() const;
    OsDeclView shadow(OsColor color, OsFloat radius, OsFloat x = 0, OsFloat y = 0) const;
    OsDeclView blur(OsFloat radius) const;
    OsDeclView mask(OsDeclView) const;
    OsDeclView blendMode(std::string mode) const;
    OsDeclView border(OsColor color, OsFloat width = 1) const;
    OsDeclView hidden(bool = true) const;
    // Whether touches may land on the subtree (false: they go to what lies
    // beneath, as if it were not there).
    OsDeclView allowsHitTesting(bool) const;
    // Drawn scaled or rotated about the view's centre; layout is unchanged.
    OsDeclView scaleEffect(OsFloat scale) const { return scaleEffect(scale, scale); }
    OsDeclView scaleEffect(OsFloat x, OsFloat y) const;
    OsDeclView rotationEffect(double radians) const;

    // Interaction.
    OsDeclView onTapGesture(std::function<void()>, int count = 1) const;
    // A single tap, told where it landed in this view's own coordinates
    // (a driven tap lands in the middle). While not enabled the view takes
    // no taps at all: they reach the views inside it as if it were not there.
    OsDeclView onTapGestureAt(std::function<void(OsPoint)>, bool enabled = true) const;

    // Motion: changes made under withAnimation, or of `value` here, move the
    // subtree's frames along the animation's curve.
    template<class T> OsDeclView animation(std::optional<OsDeclAnimation> anim, T value) const
    {
        return animationBox(anim, OsDeclMakeBox<T>(std::move(value)));
    }
    OsDeclView transition(OsDeclTransition) const;
    // Amends every animated change that moves this subtree (its frame
    // interval, its reason, its curve) before the subtree's frames take it.
    OsDeclView transaction(std::function<void(OsDeclAnimation&)>) const;

    // Accessibility: carried into the accessibility element of the hosting
    // view that shows this subtree.
    OsDeclView accessibilityLabel(std::string) const;
    OsDeclView accessibilityValue(std::string) const;
    OsDeclView accessibilityHint(std::string) const;
    OsDeclView accessibilityIdentifier(std::string) const;
    OsDeclView accessibilityAddTraits(std::vector<std::string>) const;
    OsDeclView accessibilityAction(std::string name, std::function<void()>) const;
    OsDeclView accessibilityHidden(bool) const;
    // The children's labels are read as one element.
    OsDeclView accessibilityElementCombine() const;
    OsDeclView accessibilityShowsLargeContent(std::string title) const;
    OsDeclView accessibilityFocused(std::function<bool()> isFocused) const;

    // A general modifier node wrapping this view (used by the modifiers).
    OsDeclView modified(std::shared_ptr<OsDeclNode const> modifierNode) const;

private:
    OsDeclView environmentBox(void const* key, std::shared_ptr<OsDeclBoxBase const>) const;
    OsDeclView environmentObjectOfType(std::type_index, std::shared_ptr<void>) const;
    using Reducer = std::function<void(std::shared_ptr<OsDeclBoxBase const>&, std::shared_ptr<OsDeclBoxBase const> const&)>;
    OsDeclView preferenceBox(void const* key, std::shared_ptr<OsDeclBoxBase const> value, std::shared_ptr<OsDeclBoxBase const> defaultValue, Reducer) const;
    OsDeclView onPreferenceChangeBox(void const* key, std::shared_ptr<OsDeclBoxBase const> defaultValue, Reducer,
        std::function<void(OsDeclBoxBase const&)>) const;
    OsDeclView onChangeBox(std::shared_ptr<OsDeclBoxBase const>, std::function<void(OsDeclBoxBase const&, OsDeclBoxBase const&)>) const;
    OsDeclView animationBox(std::optional<OsDeclAnimation>, std::shared_ptr<OsDeclBoxBase const>) const;

    std::shared_ptr<OsDeclNode const> m_node;
};

using OsDeclViews = std::vector<OsDeclView>;

// Two-way access to a value owned elsewhere (a state, a model property).
template<class T> class OsDeclBinding {
public:
    OsDeclBinding() = default;
    OsDeclBinding(std::function<T()> get, std::function<void(T)> set) : m_get(std::move(get)), m_set(std::move(set)) { }
    static OsDeclBinding constant(T value) { return { [value] { return value; }, [](T) { } }; }

    T value() const { return m_get(); }
    void set(T v) const { m_set(std::move(v)); }
    explicit operator bool() const { return bool(m_get); }

private:
    std::function<T()> m_get;
    std::function<void(T)> m_set;
};

// State owned by a live element. Handles are cheap copies; setting the value
// marks the owning element for a new evaluation of its body. A handle that
// outlives its element keeps the value and updates nothing.
class OsDeclStateSlot : public std::enable_shared_from_this<OsDeclStateSlot> {
public:
    virtual ~OsDeclStateSlot() = default;
    OsDeclElement* owner { nullptr };
    void changed();
};

template<class T> class OsDeclState {
public:
    T value() const { return m_slot->value; }
    void set(T v) const
    {
        m_slot->value = std::move(v);
        m_slot->changed();
    }
    OsDeclBinding<T> binding() const
    {
        auto slot = m_slot;
        return { [slot] { return slot->value; }, [slot](T v) { slot->value = std::move(v); slot->changed(); } };
    }

    struct Slot final : OsDeclStateSlot {
        explicit Slot(T v) : value(std::move(v)) { }
        T value;
    };
    explicit OsDeclState(std::shared_ptr<Slot> slot) : m_slot(std::move(slot)) { }

private:
    std::shared_ptr<Slot> m_slot;
};

// A description node. Kinds of view (text, stacks, modifiers, components)
// are subclasses; the graph asks them for children, environment changes,
// sizes and placements. Most code never subclasses this directly: it uses
// OsDeclComponent for views with a body.
class OsDeclNode {
public:
    virtual ~OsDeclNode() = default;
    // Shown in dumps and used, with the type, as structural identity.
    virtual std::string kindName() const = 0;
    // Same description: the element keeps its children without a new
    // evaluation. Answer false when unsure.
    virtual bool isEqual(OsDeclNode const&) const { return false; }
    // The explicit identifier (an `id` modifier), if any.
    virtual std::optional<std::string> explicitIdentifier() const { return std::nullopt; }

    // The children this node declares. For components, the body.
    virtual void makeChildren(OsDeclElement&, OsDeclViews& out) const { }
    // Whether children are declared at layout time (geometry readers).
    virtual bool buildsChildrenInLayout() const { return false; }
    // The stack axis this node lays its children along, if any; modifiers
    // pass their own container's axis on to their content.
    virtual std::optional<OsDeclAxis> childAxis() const { return std::nullopt; }
    virtual bool passesContainerAxis() const { return false; }
    // Changes this node makes to the environment of its children.
    virtual void modifyEnvironment(OsDeclEnvironment&) const { }

    // Layout. The defaults pass through to a single child (or take the
    // proposal when there is none).
    virtual OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize) const;
    virtual void placeChildren(OsDeclElement&, OsRect frame) const;
    virtual double layoutPriority(OsDeclElement&) const;
    // Alignment guides this node sets for its own view (alignmentGuide, a
    // text's baselines). explicitAlignment answers a guide's value set in
    // the subtree, for this element laid out at the size (in its own
    // leading/top coordinates); none means the guide's default. The default
    // passes a single child's value through.
    virtual bool setsAlignmentGuide(OsDeclAlignmentID const&) const { return false; }
    virtual std::optional<OsFloat> explicitAlignment(OsDeclElement&, OsDeclAlignmentID const&, OsSize) const;
    // Flexible spacers answer their axis-less flexibility.
    virtual bool isSpacer() const { return false; }
    virtual bool isEmpty() const { return false; }
    // Whether something the node draws is still moving (an animated
    // opacity), so that its host draws another frame.
    virtual bool isAnimatingAppearance(OsDeclElement&) const { return false; }
    // Groups and lists of views are spliced into their container.
    virtual bool splicesIntoParent() const { return false; }

    // Preferences this node sets for its subtree (replacing the children's).
    virtual void applyPreferences(OsDeclElement&, OsDeclPreferences&) const { }
    // Life cycle, with the previous description on update.
    virtual void didMount(OsDeclElement&) const { }
    virtual void didUpdate(OsDeclElement&, OsDeclNode const& previous) const { }
    virtual void willUnmount(OsDeclElement&) const { }
    virtual void preferencesDidSettle(OsDeclElement&) const { }
    // The transition this node gives its content, if any.
    virtual OsDeclTransition const* transition() const { return nullptr; }

    // What the hosting view shows for this element; none for pure layout.
    // The view is made once and updated after every layout.
    virtual std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const { return nullptr; }
    virtual void updatePlatformView(OsDeclElement&, OsView&) const { }
    // The default action (buttons, tap gestures, toggles); false when none.
    virtual bool performPrimaryAction(OsDeclElement&) const { return false; }
    // Accessibility text of this element for lookups and combined labels.
    virtual std::string accessibilityText(OsDeclElement&) const { return {}; }
    virtual void appendDump(OsDeclElement&, std::string&) const { }
};

// The context a component's body is built in: state, environment, objects.
class OsDeclContext {
public:
    explicit OsDeclContext(OsDeclElement& element) : m_element(element) { }

    // The state slots are matched by the order of the calls in the body, so
    // a body asks for its states unconditionally, in the same order.
    template<class T> OsDeclState<T> state(T initialValue);
    template<class T> T environment(OsDeclEnvironmentKey<T> const& key) const;
    // A missing required object is a programming error: fatal, naming the type.
    template<class T> std::shared_ptr<T> environmentObject() const;
    template<class T> std::shared_ptr<T> optionalEnvironmentObject() const;
    // Observes an object: each announced change re-evaluates the body.
    void observe(class OsObservableObject const&);
    // The element being evaluated.
    OsDeclElement& element() const { return m_element; }

private:
    // Reads are remembered, so that an environment change re-evaluates only
    // the bodies that read what changed.
    void noteRead(void const* key) const;
    void noteObjectRead(std::type_index) const;
    OsDeclStateSlot* slotAt(size_t index);
    void addSlot(std::shared_ptr<OsDeclStateSlot>);
    OsDeclEnvironment const& env() const;
    [[noreturn]] void missingObject(char const* typeName) const;

    OsDeclElement& m_element;
    size_t m_nextSlot { 0 };
};

// A view with a body: subclass and implement body(). Give the subclass ==
// (usually defaulted) so that an unchanged component is not evaluated again
// when its parent is.
class OsDeclComponent : public OsDeclNode {
public:
    virtual OsDeclView body(OsDeclContext&) const = 0;
    void makeChildren(OsDeclElement&, OsDeclViews& out) const final;
    std::string kindName() const override;
};

template<class Derived> class OsDeclComponentOf : public OsDeclComponent {
public:
    bool isEqual(OsDeclNode const& other) const override
    {
        if constexpr (std::equality_comparable<Derived>) {
            auto* o = dynamic_cast<Derived const*>(&other);
            return o && *o == static_cast<Derived const&>(*this);
        } else {
            return false;
        }
    }
};

template<class C, class... Args> OsDeclView OsDeclMake(Args&&... args)
{
    return OsDeclView(std::make_shared<C const>(std::forward<Args>(args)...));
}

// Primitive views.
OsDeclView OsDeclEmpty();
OsDeclView OsDeclText(std::string text);
OsDeclView OsDeclSpacer(std::optional<OsFloat> minLength = std::nullopt);
OsDeclView OsDeclColor(OsColor);
// Backdrop materials: what lies behind is blurred, saturated and tinted by
// the platform layer; under reduced transparency they are drawn opaque.
enum class OsDeclMaterial { UltraThin, Thin, Regular, Thick, Chrome };
// A view filling the space offered with a material, or with one of the
// platform's blur styles.
OsDeclView OsDeclMaterialView(OsDeclMaterial, OsFloat cornerRadius = 0);
OsDeclView OsDeclBlurView(OsBlurEffectStyle, OsFloat cornerRadius = 0);
enum class OsDeclShapeKind { Rectangle, RoundedRectangle, Circle, Capsule, Ellipse };
OsDeclView OsDeclShape(OsDeclShapeKind, OsColor fill, OsFloat cornerRadius = 0);
OsDeclView OsDeclRectangle(OsColor fill = OsColor::blackColor());
OsDeclView OsDeclRoundedRectangle(OsFloat cornerRadius, OsColor fill = OsColor::blackColor());
OsDeclView OsDeclCircle(OsColor fill = OsColor::blackColor());
OsDeclView OsDeclCapsule(OsColor fill = OsColor::blackColor());
// An image by name (a named image or a symbol). Symbols take the size of
// the font; named images their own size unless resizable.
OsDeclView OsDeclImage(std::string name, bool isSymbol = true, OsSize naturalSize = { 0, 0 });
OsDeclView OsDeclResizable(OsDeclView image);

// Containers.
OsDeclView OsDeclHStack(OsDeclViews, OsDeclVerticalAlignment = OsDeclVerticalAlignment::Center, std::optional<OsFloat> spacing = std::nullopt);
OsDeclView OsDeclVStack(OsDeclViews, OsDeclHorizontalAlignment = OsDeclHorizontalAlignment::Center, std::optional<OsFloat> spacing = std::nullopt);
OsDeclView OsDeclZStack(OsDeclViews, OsDeclAlignment = {});
OsDeclView OsDeclLazyHStack(OsDeclViews, OsDeclVerticalAlignment = OsDeclVerticalAlignment::Center, std::optional<OsFloat> spacing = std::nullopt);
OsDeclView OsDeclLazyVStack(OsDeclViews, OsDeclHorizontalAlignment = OsDeclHorizontalAlignment::Center, std::optional<OsFloat> spacing = std::nullopt);
// Children spliced into the enclosing container.
OsDeclView OsDeclGroup(OsDeclViews);
template<class Item> OsDeclView OsDeclForEach(std::vector<Item> const& items, std::function<std::string(Item const&)> identify,
    std::function<OsDeclView(Item const&)> make)
{
    OsDeclViews views;
    views.reserve(items.size());
    for (auto const& item : items)
        views.push_back(make(item).id(identify(item)));
    return OsDeclGroup(std::move(views));
}
// A grid whose columns are as many as fit at the minimum width, sharing the
// width equally.
OsDeclView OsDeclLazyVGridAdaptive(OsDeclViews, OsFloat minimumColumnWidth, std::optional<OsFloat> maximumColumnWidth = std::nullopt,
    std::optional<OsFloat> spacing = std::nullopt, OsDeclHorizontalAlignment = OsDeclHorizontalAlignment::Center);
// A fixed number of equal columns.
OsDeclView OsDeclLazyVGridFixed(OsDeclViews, int columns, std::optional<OsFloat> spacing = std::nullopt);
OsDeclView OsDeclScrollView(OsDeclView content, OsDeclAxis = OsDeclAxis::Vertical, bool showsIndicators = true);
OsDeclView OsDeclList(OsDeclViews rows);
// The first child that fits the proposal on the given axes (its ideal
// size, measured), else the last.
OsDeclView OsDeclViewThatFits(OsDeclViews, std::optional<OsDeclAxis> onlyAxis = std::nullopt);
struct OsDeclGeometryProxy {
    OsSize size;
    OsRect frameInGlobal;
    OsEdgeInsets safeAreaInsets;
};
// Takes all the space offered and builds its content from that size.
OsDeclView OsDeclGeometryReader(std::function<OsDeclView(OsDeclGeometryProxy const&)>);

// Controls.
struct OsDeclButtonStyleConfiguration {
    OsDeclView label;
    bool isPressed { false };
    std::string role; // "", "cancel" or "destructive"
};
using OsDeclButtonStyle = std::function<OsDeclView(OsDeclButtonStyleConfiguration const&)>;
OsDeclView OsDeclButton(OsDeclView label, std::function<void()> action, std::string role = {});
OsDeclView OsDeclButton(std::string title, std::function<void()> action, std::string role = {});
OsDeclView OsDeclButtonStyled(OsDeclView button, OsDeclButtonStyle);
OsDeclView OsDeclToggle(std::string title, OsDeclBinding<bool>);
// A slider over [minimum, maximum]; with a step, values snap to it.
OsDeclView OsDeclSlider(OsDeclBinding<double>, double minimum, double maximum, std::optional<double> step = std::nullopt,
    std::function<void(bool editing)> onEditingChanged = {});
struct OsDeclPickerOption {
    std::string tag;
    std::string title;
};
OsDeclView OsDeclPicker(std::string title, OsDeclBinding<std::string> selection, std::vector<OsDeclPickerOption>);
struct OsDeclMenuItem {
    std::string title;
    std::string systemImage;
    std::function<void()> action;
    std::string role;
    std::vector<OsDeclMenuItem> children; // a submenu when not empty
};
OsDeclView OsDeclMenu(OsDeclView label, std::vector<OsDeclMenuItem> items);
// Places a platform view inside a declarative tree.
OsDeclView OsDeclViewRepresentable(std::string name, std::function<std::shared_ptr<OsView>()> make,
    std::function<void(OsView&)> update = {}, std::function<OsSize(OsDeclProposedSize)> sizeThatFits = {});

// Presentations, attached to a view.
struct OsDeclDetent {
    enum class Kind { Height, Fraction, Medium, Large };
    Kind kind { Kind::Large };
    OsFloat value { 0 };
    static OsDeclDetent height(OsFloat h) { return { Kind::Height, h }; }
    static OsDeclDetent fraction(OsFloat f) { return { Kind::Fraction, f }; }
    static OsDeclDetent medium() { return { Kind::Medium, 0.5 }; }
    static OsDeclDetent large() { return { Kind::Large, 1 }; }
    OsFloat resolvedHeight(OsFloat containerHeight) const;
    bool operator==(OsDeclDetent const&) const = default;
};
OsDeclView OsDeclSheet(OsDeclView presenter, OsDeclBinding<bool> isPresented, std::vector<OsDeclDetent> detents,
    std::function<OsDeclView()> content, std::function<void()> onDismiss = {});
OsDeclView OsDeclPopover(OsDeclView presenter, OsDeclBinding<bool> isPresented, std::function<OsDeclView()> content);
struct OsDeclAlertButton {
    std::string title;
    std::string role; // "", "cancel", "destructive"
    std::function<void()> action;
};
OsDeclView OsDeclAlert(OsDeclView presenter, std::string title, OsDeclBinding<bool> isPresented, std::vector<OsDeclAlertButton>,
    std::string message = {});
OsDeclView OsDeclConfirmationDialog(OsDeclView presenter, std::string title, OsDeclBinding<bool> isPresented, std::vector<OsDeclAlertButton>,
    std::string message = {});
OsDeclView OsDeclContextMenu(OsDeclView content, std::vector<OsDeclMenuItem> items);

// Runs the block as one transaction animated with the animation: the frames
// that its state changes move go along the curve. Under reduce motion (the
// environment value) the changes apply at once.
void OsDeclWithAnimation(std::optional<OsDeclAnimation>, std::function<void()> const&);

// ---- templates of OsDeclContext ------------------------------------------

template<class T> OsDeclState<T> OsDeclContext::state(T initialValue)
{
    size_t index = m_nextSlot++;
    if (auto* existing = slotAt(index)) {
        if (auto* typed = dynamic_cast<typename OsDeclState<T>::Slot*>(existing))
            return OsDeclState<T>(std::static_pointer_cast<typename OsDeclState<T>::Slot>(typed->shared_from_this()));
    }
    auto slot = std::make_shared<typename OsDeclState<T>::Slot>(std::move(initialValue));
    addSlot(slot);
    return OsDeclState<T>(slot);
}

template<class T> T OsDeclContext::environment(OsDeclEnvironmentKey<T> const& key) const
{
    noteRead(&key);
    return env().get(key);
}

template<class T> std::shared_ptr<T> OsDeclContext::environmentObject() const
{
    noteObjectRead(typeid(T));
    auto object = env().template object<T>();
    if (!object)
        missingObject(typeid(T).name());
    return object;
}

template<class T> std::shared_ptr<T> OsDeclContext::optionalEnvironmentObject() const
{
    noteObjectRead(typeid(T));
    return env().template object<T>();
}
