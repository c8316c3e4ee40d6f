#pragma once

#include "OsDeclView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsDeclGraph;

// Preference values of a subtree, by key.
struct OsDeclPreferences {
    using Reducer = std::function<void(std::shared_ptr<OsDeclBoxBase const>&, std::shared_ptr<OsDeclBoxBase const> const&)>;
    struct Entry {
        std::shared_ptr<OsDeclBoxBase const> value;
        std::shared_ptr<OsDeclBoxBase const> defaultValue;
        Reducer reduce;
    };
    std::map<void const*, Entry> values;

    // Combines a sibling's (or child's) values into these.
    void merge(OsDeclPreferences const& next);
    template<class T> std::optional<T> get(OsDeclPreferenceKey<T> const& key) const
    {
        auto it = values.find(&key);
        if (it == values.end())
            return std::nullopt;
        return static_cast<OsDeclBox<T> const&>(*it->second.value).value;
    }
};

// An animation under way on an element's frame.
struct OsDeclFrameAnimation {
    OsRect from;
    OsRect to;
    double start { 0 }; // seconds on OsClock
    OsDeclAnimation animation;
};

// A live element: one per view of the evaluated tree. It keeps the state of
// its view, its environment, its children, its measured sizes and its frame.
class OsDeclElement {
public:
    OsDeclElement(OsDeclGraph&, OsDeclElement* parent, std::shared_ptr<OsDeclNode const>, std::string identity);
    ~OsDeclElement();
    OsDeclElement(OsDeclElement const&) = delete;
    OsDeclElement& operator=(OsDeclElement const&) = delete;

    OsDeclGraph& graph() const { return m_graph; }
    OsDeclElement* parent() const { return m_parent; }
    OsDeclNode const& node() const { return *m_node; }
    std::shared_ptr<OsDeclNode const> const& nodePointer() const { return m_node; }
    std::string const& identity() const { return m_identity; }
    std::vector<std::unique_ptr<OsDeclElement>> const& children() const { return m_children; }
    // The environment this element's node sees (its own changes apply to
    // its children).
    OsDeclEnvironment const& environment() const { return m_environment; }
    OsDeclEnvironment const& childEnvironment() const { return m_childEnvironment; }

    // Layout, in the coordinates of the graph's root. Sizes are cached per
    // proposal until the element or a descendant changes.
    OsSize sizeThatFits(OsDeclProposedSize);
    void place(OsRect frame);
    OsRect frame() const { return m_frame; }
    // The frame shown now: the frame, or a point along its animation.
    OsRect presentedFrame() const;
    bool isAnimating() const;
    // The animation the frame moves along now, while it moves.
    std::optional<OsDeclAnimation> frameAnimation() const;
    // Alignment guides: whether the subtree sets the guide anywhere, its
    // value set in the subtree at a size, and the dimensions a guide's
    // computation sees.
    bool subtreeSetsGuide(OsDeclAlignmentID const&);
    std::optional<OsFloat> explicitAlignment(OsDeclAlignmentID const&, OsSize);
    OsFloat alignmentValue(OsDeclAlignmentID const& guide, OsSize size) { return dimensions(size)[guide]; }
    OsDeclViewDimensions dimensions(OsSize);
    // A transition under way on this element (which carries a transition):
    // how it is drawn now, and whether that still changes.
    struct TransitionRun {
        std::vector<OsDeclTransition::Effect> effects;
        bool removal { false };
        double start { 0 };
        OsDeclAnimation animation;
    };
    OsDeclTransitionState transitionState() const;
    bool isTransitioning() const;
    // Children removed during an animated change, with the place they had
    // among the children: drawn until their removal transition ends.
    struct Departing {
        std::unique_ptr<OsDeclElement> element;
        OsDeclElement* carrier { nullptr }; // the element whose transition runs
        size_t index { 0 };
    };
    std::vector<Departing> const& departing() const { return m_departing; }
    // Drops the departed whose removal ended; true when some remain.
    bool purgeDeparted();
    // The axis of the stack this element is a direct child of, if any.
    std::optional<OsDeclAxis> containerAxis() const { return m_containerAxis; }
    void setContainerAxis(std::optional<OsDeclAxis> axis) { m_containerAxis = axis; }

    // Preferences of this subtree after the last update.
    OsDeclPreferences const& preferences() const { return m_preferences; }

    // Node-private storage (task flags, last observed values, pressed state).
    template<class T> T& storage(T initial = {})
    {
        if (!m_storage.has_value())
            m_storage = std::move(initial);
        return std::any_cast<T&>(m_storage);
    }
    bool hasStorage() const { return m_storage.has_value(); }

    // Expires when the element is removed from the tree.
    std::weak_ptr<bool> lifetime() { return aliveFlag(); }
    // Rebuilds the children the node declares at layout time.
    void rebuildChildrenInLayout(OsDeclViews);
    // How many times the node's children were built (bodies evaluated).
    size_t evaluationCount() const { return m_evaluationCount; }
    // Marks the element for a new evaluation in the next update.
    void invalidate();
    void invalidateLayout();

    // The first descendant (or this element) that matches.
    OsDeclElement* find(std::function<bool(OsDeclElement&)> const&);
    void forEach(std::function<void(OsDeclElement&)> const&);
    // The dump of the subtree, one element a line, with frames.
    void dump(std::string&, int depth) const;

private:
    friend class OsDeclGraph;
    friend class OsDeclContext;

    void update(std::shared_ptr<OsDeclNode const> node, OsDeclEnvironment environment, bool force);
    void rebuild();
    void reconcile(OsDeclViews);
    void mountTree();
    void unmountTree();
    void collectPreferences();
    bool readsChangedBetween(OsDeclEnvironment const& before, OsDeclEnvironment const& after) const;
    std::shared_ptr<bool> const& aliveFlag();
    bool startTransition(bool removal);

    OsDeclGraph& m_graph;
    OsDeclElement* m_parent;
    std::shared_ptr<OsDeclNode const> m_node;
    std::string m_identity;
    std::vector<std::unique_ptr<OsDeclElement>> m_children;
    OsDeclEnvironment m_environment;
    OsDeclEnvironment m_childEnvironment;
    std::vector<std::shared_ptr<OsDeclStateSlot>> m_stateSlots;
    std::vector<void const*> m_readKeys;
    std::vector<std::type_index> m_readObjects;
    std::vector<std::shared_ptr<void>> m_observations;
    std::map<std::pair<std::optional<OsFloat>, std::optional<OsFloat>>, OsSize> m_sizeCache;
    std::vector<std::pair<OsDeclAlignmentID const*, bool>> m_guideMemo;
    OsRect m_frame { OsRectNull };
    bool m_placed { false };
    bool m_frameWasSet { false };
    std::shared_ptr<bool> m_alive;
    std::optional<OsDeclFrameAnimation> m_animation;
    std::optional<TransitionRun> m_transitionRun;
    std::vector<Departing> m_departing;
    std::optional<OsDeclAxis> m_containerAxis;
    OsDeclPreferences m_preferences;
    std::any m_storage;
    size_t m_evaluationCount { 0 };
    bool m_dirty { true };
    bool m_mounted { false };
};

// The live tree of one root view: evaluates bodies, keeps elements (and
// their state) across updates by identity, lays out, and tells its host
// when it needs an update. Main thread only.
class OsDeclGraph : public std::enable_shared_from_this<OsDeclGraph> {
public:
    static std::shared_ptr<OsDeclGraph> create(OsDeclView root, OsDeclEnvironment environment = {});
    ~OsDeclGraph();

    void setRoot(OsDeclView);
    void setEnvironment(OsDeclEnvironment);
    OsDeclEnvironment const& environment() const { return m_environment; }

    // Evaluates what changed since the last update (everything the first
    // time), then runs appear/disappear/change callbacks and preference
    // observers. Callbacks that change state make a further update.
    void update();
    bool needsUpdate() const;
    // Lays the tree out in a space of this size (after an update when one is
    // needed); only changed subtrees are measured again.
    void layout(OsSize size);
    OsSize size() const { return m_size; }
    // The size the root wants for a proposal (after an update).
    OsSize sizeThatFits(OsDeclProposedSize);

    OsDeclElement* root() const { return m_root.get(); }
    template<class T> std::optional<T> preference(OsDeclPreferenceKey<T> const& key) const
    {
        return m_root ? m_root->preferences().get(key) : std::nullopt;
    }

    // Called (once per batch) when state changed and an update is due; the
    // host schedules its layout pass from it.
    void setNeedsUpdateHandler(std::function<void()> handler) { m_needsUpdateHandler = std::move(handler); }
    // Elements whose children were built in the last update, in order.
    std::vector<OsDeclElement const*> const& lastEvaluated() const { return m_lastEvaluated; }
    // Elements measured in the last layout (cache misses).
    size_t lastLayoutMeasureCount() const { return m_lastMeasureCount; }

    // The transaction of the change being made (withAnimation).
    std::optional<OsDeclAnimation> currentAnimation() const;
    // The animation of the changes the next layout shows, also under reduce
    // motion (transitions then fade instead of moving).
    std::optional<OsDeclAnimation> transactionAnimation() const { return m_pendingTransaction; }
    // The animation frames placed now move with (set by the layout pass and
    // by animation modifiers around their subtree).
    std::optional<OsDeclAnimation> placementAnimation() const { return m_placementAnimation; }
    void setPlacementAnimation(std::optional<OsDeclAnimation> a) { m_placementAnimation = a; }
    std::string dump() const;

    // Book-keeping of elements, for the element class.
    void elementInvalidated(OsDeclElement&);
    void elementRemoved(OsDeclElement&);
    void noteEvaluated(OsDeclElement& e) { m_lastEvaluated.push_back(&e); }
    void noteMeasured() { ++m_lastMeasureCount; }
    void enqueueAfterUpdate(std::function<void()> f) { m_afterUpdate.push_back(std::move(f)); }
    void noteDeparting(OsDeclElement& parent);
    void elementDestroyed(OsDeclElement& element) { std::erase(m_withDeparting, &element); }

private:
    explicit OsDeclGraph(OsDeclView root, OsDeclEnvironment);
    void requestUpdate();

    OsDeclView m_rootView;
    OsDeclEnvironment m_environment;
    std::unique_ptr<OsDeclElement> m_root;
    std::vector<OsDeclElement*> m_dirty;
    std::vector<OsDeclElement const*> m_lastEvaluated;
    std::vector<std::function<void()>> m_afterUpdate;
    std::function<void()> m_needsUpdateHandler;
    OsSize m_size {};
    std::optional<OsDeclAnimation> m_pendingAnimation;
    std::optional<OsDeclAnimation> m_pendingTransaction;
    std::vector<OsDeclElement*> m_withDeparting;
    std::optional<OsDeclAnimation> m_placementAnimation;
    size_t m_lastMeasureCount { 0 };
    bool m_rootChanged { true };
    bool m_updating { false };
    bool m_handlerCalled { false };
};

// The text measurement the toolkit lays out with: by default the
// platform's text layout (pango, with fonts from the catalogue); replaceable
// for tests that need other metrics (an empty measurer restores the default).
struct OsDeclTextLayout {
    OsSize size;
    int lineCount { 0 };
    bool truncated { false };
    OsFloat firstBaseline { 0 };
    OsFloat lastBaseline { 0 };
};
using OsDeclTextMeasurer = std::function<OsDeclTextLayout(std::string const& text, OsFont const&, std::optional<OsFloat> maxWidth,
    std::optional<int> lineLimit, std::optional<OsFloat> maxHeight)>;
void OsDeclSetTextMeasurer(OsDeclTextMeasurer);
// Wraps at words within maxWidth (unbounded when missing or infinite),
// keeps to lineLimit lines and to the lines that fit in maxHeight (at least
// one), truncating the last shown line at its tail.
OsDeclTextLayout OsDeclMeasureText(std::string const& text, OsFont const&, std::optional<OsFloat> maxWidth, std::optional<int> lineLimit,
    std::optional<OsFloat> maxHeight);
// The font text has in an environment (font, content size category, bold text).
OsFont OsDeclResolvedFont(OsDeclEnvironment const&);
