#pragma once

#include "OsAffineTransform.h"
#include "OsDeclGraph.h"

// The toolkit's own kinds of view. Hosting views and the test driver look
// at some of them (controls, presentations); everything else goes through
// OsDeclView's constructors and modifiers.

// A node with one content child that it lays out (padding, frames, …) or
// passes through (environment, life cycle, accessibility, …).
class OsDeclModifierNode : public OsDeclNode {
public:
    explicit OsDeclModifierNode(OsDeclView content) : content(std::move(content)) { }
    OsDeclView content;
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out.push_back(content); }
    bool passesContainerAxis() const override { return true; }
    std::optional<std::string> explicitIdentifier() const override { return content.node()->explicitIdentifier(); }
    bool isSpacer() const override { return content.node()->isSpacer(); }
};

class OsDeclGroupNode final : public OsDeclNode {
public:
    explicit OsDeclGroupNode(OsDeclViews v) : views(std::move(v)) { }
    OsDeclViews views;
    std::string kindName() const override { return "Group"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out = views; }
    bool splicesIntoParent() const override { return true; }
};

class OsDeclTextNode final : public OsDeclNode {
public:
    explicit OsDeclTextNode(std::string t) : text(std::move(t)) { }
    std::string text;
    std::string kindName() const override { return "Text"; }
    bool isEqual(OsDeclNode const&) const override;
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize) const override;
    void placeChildren(OsDeclElement&, OsRect) const override { }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    std::string accessibilityText(OsDeclElement&) const override { return text; }
    void appendDump(OsDeclElement&, std::string&) const override;
    // Text sets its first and last baselines.
    bool setsAlignmentGuide(OsDeclAlignmentID const&) const override;
    std::optional<OsFloat> explicitAlignment(OsDeclElement&, OsDeclAlignmentID const&, OsSize) const override;
};

class OsDeclButtonNode final : public OsDeclNode {
public:
    OsDeclView label;
    std::function<void()> action;
    std::string role;
    OsDeclButtonStyle style;
    std::string kindName() const override { return "Button"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override;
    void modifyEnvironment(OsDeclEnvironment&) const override;
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    bool performPrimaryAction(OsDeclElement&) const override;
    std::string accessibilityText(OsDeclElement&) const override;
    // Pressed state, as a pointer or finger is down on the button.
    static void setPressed(OsDeclElement&, bool);
};

class OsDeclToggleNode final : public OsDeclNode {
public:
    std::string title;
    OsDeclBinding<bool> isOn;
    std::string kindName() const override { return "Toggle"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override;
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    bool performPrimaryAction(OsDeclElement&) const override;
    std::string accessibilityText(OsDeclElement&) const override { return title; }
    void appendDump(OsDeclElement&, std::string&) const override;
};

class OsDeclSliderNode final : public OsDeclNode {
public:
    OsDeclBinding<double> value;
    double minimum { 0 };
    double maximum { 1 };
    std::optional<double> step;
    std::function<void(bool)> onEditingChanged;
    std::string kindName() const override { return "Slider"; }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize) const override;
    void placeChildren(OsDeclElement&, OsRect) const override { }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    void appendDump(OsDeclElement&, std::string&) const override;
    // Clamps and snaps to the step.
    double constrained(double) const;
    // Sets the value as a drag would: editing began, the value, editing ended.
    void drag(double newValue) const;
};

class OsDeclPickerNode final : public OsDeclNode {
public:
    std::string title;
    OsDeclBinding<std::string> selection;
    std::vector<OsDeclPickerOption> options;
    std::string kindName() const override { return "Picker"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override;
    std::string accessibilityText(OsDeclElement&) const override { return title; }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    // False when no option has the tag.
    bool pick(std::string const& tag) const;
};

class OsDeclMenuNode final : public OsDeclNode {
public:
    OsDeclView label;
    std::vector<OsDeclMenuItem> items;
    bool isContextMenu { false };
    std::string kindName() const override { return isContextMenu ? "ContextMenu" : "Menu"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out.push_back(label); }
    bool passesContainerAxis() const override { return isContextMenu; }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    // Runs the item at the title path ("Sort", "By Title"); false when none.
    bool choose(std::vector<std::string> const& path) const;
};

class OsDeclPresentationNode final : public OsDeclModifierNode {
public:
    enum class Kind { Sheet, Popover, Alert, ConfirmationDialog };
    explicit OsDeclPresentationNode(OsDeclView presenter) : OsDeclModifierNode(std::move(presenter)) { }
    Kind kind { Kind::Sheet };
    OsDeclBinding<bool> isPresented;
    std::vector<OsDeclDetent> detents;
    std::function<OsDeclView()> content;
    std::function<void()> onDismiss;
    std::string title;
    std::string message;
    std::vector<OsDeclAlertButton> buttons;
    std::string kindName() const override;
    void appendDump(OsDeclElement&, std::string&) const override;
    // Closes the presentation as a person would (swipe, tap outside, a
    // button): the binding becomes false and onDismiss runs once.
    void dismiss() const;
};

class OsDeclAccessibilityNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::optional<std::string> label, value, hint, identifier, largeContentTitle;
    std::vector<std::string> traits;
    std::vector<std::pair<std::string, std::function<void()>>> actions;
    bool hidden { false };
    bool combine { false };
    std::function<bool()> isFocused;
    std::string kindName() const override { return "Accessibility"; }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    std::string accessibilityText(OsDeclElement&) const override;
    void appendDump(OsDeclElement&, std::string&) const override;
    // Adds one more attribute to a copy (modifiers on one view merge).
    std::shared_ptr<OsDeclAccessibilityNode> copy() const { return std::make_shared<OsDeclAccessibilityNode>(*this); }
};

class OsDeclTapNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::function<void()> action;
    int count { 1 };
    std::string kindName() const override { return "TapGesture"; }
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override { }
    bool performPrimaryAction(OsDeclElement&) const override;
};

class OsDeclScrollNode final : public OsDeclNode {
public:
    OsDeclView content;
    OsDeclAxis axis { OsDeclAxis::Vertical };
    bool showsIndicators { true };
    std::string kindName() const override { return "ScrollView"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override { out.push_back(content); }
    OsSize sizeThatFits(OsDeclElement&, OsDeclProposedSize) const override;
    void placeChildren(OsDeclElement&, OsRect) const override;
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    void appendDump(OsDeclElement&, std::string&) const override;
    // The scroll position and the content's size, kept on the element.
    struct Scroll {
        OsPoint offset;
        OsSize contentSize;
    };
    static void scrollTo(OsDeclElement&, OsPoint offset);
};

// Opacity, corners, clipping, shadow, blur, blend mode, border, mask and
// transforms of a subtree, drawn by the layer of one group view. The mask
// view is laid out as a second child and drawn into the layer's mask.
class OsDeclAppearanceNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    std::optional<double> opacity;
    std::optional<OsFloat> cornerRadius;
    bool clipped { false };
    std::optional<OsColor> shadowColor;
    OsFloat shadowRadius { 0 }, shadowX { 0 }, shadowY { 0 };
    std::optional<OsFloat> blur;
    std::optional<std::string> blendMode;
    std::optional<OsColor> borderColor;
    OsFloat borderWidth { 0 };
    bool hidden { false };
    bool hitTestingDisabled { false };
    std::optional<OsDeclView> maskView;
    OsFloat scaleX { 1 }, scaleY { 1 };
    double rotation { 0 };
    std::string kindName() const override { return "Appearance"; }
    void makeChildren(OsDeclElement&, OsDeclViews& out) const override
    {
        out.push_back(content);
        if (maskView)
            out.push_back(*maskView);
    }
    OsSize sizeThatFits(OsDeclElement& e, OsDeclProposedSize p) const override
    {
        return e.children().empty() ? OsSize {} : e.children().front()->sizeThatFits(p);
    }
    void placeChildren(OsDeclElement& e, OsRect frame) const override
    {
        for (auto const& child : e.children())
            child->place(frame);
    }
    std::optional<OsFloat> explicitAlignment(OsDeclElement& e, OsDeclAlignmentID const& guide, OsSize size) const override
    {
        return e.children().empty() ? std::nullopt : e.children().front()->explicitAlignment(guide, size);
    }
    void didMount(OsDeclElement&) const override;
    void didUpdate(OsDeclElement&, OsDeclNode const& previous) const override;
    // The opacity drawn now: the set one, or a point along its animation
    // when an animated change set it.
    double presentedOpacity(OsDeclElement&) const;
    bool isAnimatingAppearance(OsDeclElement&) const override;
    std::shared_ptr<OsView> makePlatformView(OsDeclElement&) const override;
    void updatePlatformView(OsDeclElement&, OsView&) const override;
    OsAffineTransform transform() const;
    // The element of the mask view, if any.
    static OsDeclElement* maskElement(OsDeclElement& e)
    {
        auto* node = dynamic_cast<OsDeclAppearanceNode const*>(&e.node());
        return node && node->maskView && e.children().size() > 1 ? e.children()[1].get() : nullptr;
    }
};

class OsDeclZIndexNode final : public OsDeclModifierNode {
public:
    using OsDeclModifierNode::OsDeclModifierNode;
    double value { 0 };
    std::string kindName() const override { return "ZIndex"; }
};

// The element is shown (not an unchosen alternative, not hidden).
bool OsDeclElementIsShown(OsDeclElement const&);
