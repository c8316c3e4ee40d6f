#pragma once

#include "OsGeometry.h"
#include "OsObject.h"

#include <memory>
#include <string>
#include <vector>

class OsLayoutGuide;
class OsView;

using OsLayoutPriority = float;
inline constexpr OsLayoutPriority OsLayoutPriorityRequired = 1000;
inline constexpr OsLayoutPriority OsLayoutPriorityDefaultHigh = 750;
inline constexpr OsLayoutPriority OsLayoutPriorityDragThatCanResizeScene = 510;
inline constexpr OsLayoutPriority OsLayoutPriorityDefaultLow = 250;
inline constexpr OsLayoutPriority OsLayoutPriorityFittingSizeLevel = 50;

enum class OsLayoutAttribute : int64_t {
    NotAnAttribute = 0,
    Left = 1, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY, LastBaseline, FirstBaseline,
    LeftMargin, RightMargin, TopMargin, BottomMargin, LeadingMargin, TrailingMargin, CenterXWithinMargins, CenterYWithinMargins,
};
enum class OsLayoutRelation : int64_t { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };
enum class OsLayoutConstraintAxis : int64_t { Horizontal = 0, Vertical = 1 };

// Something constraints can hold: a view or a layout guide. Items are
// compared by identity.
class OsLayoutItem {
public:
    virtual ~OsLayoutItem() = default;
    // The item as a shared pointer (an alias of its object's).
    virtual std::shared_ptr<OsLayoutItem> layoutItemPointer() = 0;
    // The view whose tree the item lives in (the view itself, or the
    // guide's owning view).
    virtual OsView* layoutOwnerView() const = 0;
    // A layout guide's frame lies in its owning view's coordinates.
    virtual bool isLayoutGuide() const { return false; }
};

// "first.attribute relation multiplier × second.attribute + constant", held
// at a priority. Active constraints take part in their views' layout; a
// required system that cannot be met breaks (logs and leaves out) the
// constraint that did not fit, and still lays out.
class OsLayoutConstraint : public OsObject {
public:
    static std::shared_ptr<OsLayoutConstraint> constraintWithItem(std::shared_ptr<OsLayoutItem> const& first, OsLayoutAttribute firstAttribute,
        OsLayoutRelation relation, std::shared_ptr<OsLayoutItem> const& second, OsLayoutAttribute secondAttribute, double multiplier, double constant);
    ~OsLayoutConstraint() override;

    std::shared_ptr<OsLayoutItem> firstItem() const { return m_firstItem.lock(); }
    std::shared_ptr<OsLayoutItem> secondItem() const { return m_secondItem.lock(); }
    OsLayoutAttribute firstAttribute() const { return m_firstAttribute; }
    OsLayoutAttribute secondAttribute() const { return m_secondAttribute; }
    OsLayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }
    double constant() const { return m_constant; }
    // Changes take effect in the next layout pass, incrementally.
    void setConstant(double);
    OsLayoutPriority priority() const { return m_priority; }
    // A required constraint cannot become optional once active, nor the other
    // way round (reported and ignored, as the platform does).
    void setPriority(OsLayoutPriority);
    std::string const& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    bool isActive() const { return m_active; }
    void setActive(bool);
    static void activateConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const&);
    static void deactivateConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const&);
    // A copy with another multiplier (the multiplier is fixed once made).
    std::shared_ptr<OsLayoutConstraint> constraintWithMultiplier(double) const;

    // A one-line description for logs: identifier, items and relation.
    std::string description() const;

    // Engine book-keeping.
    uint64_t engineID() const { return m_engineID; }
    void setEngineID(uint64_t id) { m_engineID = id; }

private:
    OsLayoutConstraint() = default;
    std::weak_ptr<OsLayoutItem> m_firstItem;
    std::weak_ptr<OsLayoutItem> m_secondItem;
    OsLayoutAttribute m_firstAttribute { OsLayoutAttribute::NotAnAttribute };
    OsLayoutAttribute m_secondAttribute { OsLayoutAttribute::NotAnAttribute };
    OsLayoutRelation m_relation { OsLayoutRelation::Equal };
    double m_multiplier { 1 };
    double m_constant { 0 };
    OsLayoutPriority m_priority { OsLayoutPriorityRequired };
    std::string m_identifier;
    bool m_active { false };
    uint64_t m_engineID { 0 };
};

// An edge, centre or dimension of an item, for making constraints.
class OsLayoutAnchor {
public:
    OsLayoutAnchor() = default;
    OsLayoutAnchor(std::shared_ptr<OsLayoutItem> item, OsLayoutAttribute attribute) : m_item(std::move(item)), m_attribute(attribute) { }
    std::shared_ptr<OsLayoutItem> const& item() const { return m_item; }
    OsLayoutAttribute attribute() const { return m_attribute; }

    std::shared_ptr<OsLayoutConstraint> constraintEqualToAnchor(OsLayoutAnchor const& other, double constant = 0) const;
    std::shared_ptr<OsLayoutConstraint> constraintGreaterThanOrEqualToAnchor(OsLayoutAnchor const& other, double constant = 0) const;
    std::shared_ptr<OsLayoutConstraint> constraintLessThanOrEqualToAnchor(OsLayoutAnchor const& other, double constant = 0) const;

protected:
    std::shared_ptr<OsLayoutConstraint> make(OsLayoutRelation, OsLayoutAnchor const* other, double multiplier, double constant) const;
    std::shared_ptr<OsLayoutItem> m_item;
    OsLayoutAttribute m_attribute { OsLayoutAttribute::NotAnAttribute };
};

class OsLayoutXAxisAnchor : public OsLayoutAnchor {
public:
    using OsLayoutAnchor::OsLayoutAnchor;
};

class OsLayoutYAxisAnchor : public OsLayoutAnchor {
public:
    using OsLayoutAnchor::OsLayoutAnchor;
};

class OsLayoutDimension : public OsLayoutAnchor {
public:
    using OsLayoutAnchor::OsLayoutAnchor;
    std::shared_ptr<OsLayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<OsLayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<OsLayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;
    std::shared_ptr<OsLayoutConstraint> constraintEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant = 0) const;
    std::shared_ptr<OsLayoutConstraint> constraintGreaterThanOrEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant = 0) const;
    std::shared_ptr<OsLayoutConstraint> constraintLessThanOrEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant = 0) const;
    using OsLayoutAnchor::constraintEqualToAnchor;
    using OsLayoutAnchor::constraintGreaterThanOrEqualToAnchor;
    using OsLayoutAnchor::constraintLessThanOrEqualToAnchor;
};

// A rectangle of a view that constraints can hold without a view of its
// own. The view's safe area, margins and readable content are guides.
class OsLayoutGuide : public OsObject, public OsLayoutItem {
public:
    static std::shared_ptr<OsLayoutGuide> create();
    ~OsLayoutGuide() override;
    std::shared_ptr<OsLayoutItem> layoutItemPointer() override { return sharedAs<OsLayoutGuide>(); }
    OsView* layoutOwnerView() const override { return m_owningView; }
    bool isLayoutGuide() const override { return true; }
    OsView* owningView() const { return m_owningView; }
    std::string const& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    // In the owning view's coordinates, as solved in the last layout pass.
    OsRect layoutFrame() const;

    OsLayoutXAxisAnchor leadingAnchor();
    OsLayoutXAxisAnchor trailingAnchor();
    OsLayoutXAxisAnchor leftAnchor();
    OsLayoutXAxisAnchor rightAnchor();
    OsLayoutXAxisAnchor centerXAnchor();
    OsLayoutYAxisAnchor topAnchor();
    OsLayoutYAxisAnchor bottomAnchor();
    OsLayoutYAxisAnchor centerYAnchor();
    OsLayoutDimension widthAnchor();
    OsLayoutDimension heightAnchor();

    // Guides the system keeps (safe area, margins, readable content) follow
    // the view's insets: their frame is fixed, not solved.
    bool isSystemGuide() const { return m_systemInsets; }

private:
    friend class OsView;
    OsLayoutGuide() = default;
    OsView* m_owningView { nullptr };
    std::string m_identifier;
    bool m_systemInsets { false };
};
