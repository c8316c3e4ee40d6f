#include "OsLayoutConstraint.h"

#include "OsLayoutEngine.h"
#include "OsLog.h"
#include "OsView.h"

#include <cstdio>

namespace OsLayoutConstraintDetail {
static OsLog const& constraintLog()
{
    static OsLog log("com.kestrane.platform", "Layout");
    return log;
}

static char const* attributeName(OsLayoutAttribute attribute)
{
    static char const* const names[] = { "notAnAttribute", "left", "right", "top", "bottom", "leading", "trailing", "width", "height",
        "centerX", "centerY", "lastBaseline", "firstBaseline", "leftMargin", "rightMargin", "topMargin", "bottomMargin", "leadingMargin",
        "trailingMargin", "centerXWithinMargins", "centerYWithinMargins" };
    auto index = size_t(attribute);
    return index < std::size(names) ? names[index] : "?";
}

static std::string itemName(std::shared_ptr<OsLayoutItem> const& item)
{
    if (!item)
        return "nil";
    if (item->isLayoutGuide()) {
        auto* guide = static_cast<OsLayoutGuide*>(item.get());
        return "OsLayoutGuide(" + guide->identifier() + ")";
    }
    auto* view = static_cast<OsView*>(item.get());
    std::string name = view->className();
    if (!view->accessibilityIdentifier().empty())
        name += "(" + view->accessibilityIdentifier() + ")";
    char address[32];
    std::snprintf(address, sizeof address, ":%p", static_cast<void*>(view));
    return name + address;
}
} // namespace OsLayoutConstraintDetail

using namespace OsLayoutConstraintDetail;

std::shared_ptr<OsLayoutConstraint> OsLayoutConstraint::constraintWithItem(std::shared_ptr<OsLayoutItem> const& first, OsLayoutAttribute firstAttribute,
    OsLayoutRelation relation, std::shared_ptr<OsLayoutItem> const& second, OsLayoutAttribute secondAttribute, double multiplier, double constant)
{
    auto constraint = std::shared_ptr<OsLayoutConstraint>(new OsLayoutConstraint);
    constraint->m_firstItem = first;
    constraint->m_firstAttribute = firstAttribute;
    constraint->m_relation = relation;
    constraint->m_secondItem = second;
    constraint->m_secondAttribute = second ? secondAttribute : OsLayoutAttribute::NotAnAttribute;
    constraint->m_multiplier = multiplier;
    constraint->m_constant = constant;
    // Views that constraints place no longer keep their autoresizing frames
    // only when their owner says so; the platform leaves the flag alone.
    return constraint;
}

OsLayoutConstraint::~OsLayoutConstraint() = default;

void OsLayoutConstraint::setConstant(double constant)
{
    if (constant == m_constant)
        return;
    m_constant = constant;
    if (m_active)
        OsLayoutEngine::shared().constantChanged(*this);
}

void OsLayoutConstraint::setPriority(OsLayoutPriority priority)
{
    priority = std::clamp<OsLayoutPriority>(priority, 1, OsLayoutPriorityRequired);
    if (priority == m_priority)
        return;
    if (m_active && ((priority == OsLayoutPriorityRequired) != (m_priority == OsLayoutPriorityRequired))) {
        constraintLog().error("Mutating a priority from required to not on an installed constraint (or vice versa) is not supported: {}", OsPublic(description()));
        return;
    }
    m_priority = priority;
    if (m_active)
        OsLayoutEngine::shared().priorityChanged(*this);
}

void OsLayoutConstraint::setActive(bool active)
{
    if (active == m_active)
        return;
    auto first = firstItem();
    if (active) {
        if (!first) {
            constraintLog().error("A constraint without a first item cannot be activated: {}", OsPublic(description()));
            return;
        }
        auto second = secondItem();
        OsView* a = first->layoutOwnerView();
        OsView* b = second ? second->layoutOwnerView() : a;
        OsView* ancestor = (a && b) ? OsView::nearestCommonAncestor(a, b) : nullptr;
        if (!ancestor) {
            constraintLog().error("Unable to activate constraint with anchors that have no common ancestor: {}", OsPublic(description()));
            return;
        }
        m_active = true;
        ancestor->installConstraint(sharedAs<OsLayoutConstraint>());
        OsLayoutEngine::shared().activate(*this);
    } else {
        m_active = false;
        auto keepAlive = sharedAs<OsLayoutConstraint>();
        OsLayoutEngine::shared().deactivate(*this);
        OsView::uninstallConstraint(*this);
    }
}

void OsLayoutConstraint::activateConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints)
{
    for (auto& constraint : constraints)
        if (constraint)
            constraint->setActive(true);
}

void OsLayoutConstraint::deactivateConstraints(std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints)
{
    for (auto& constraint : constraints)
        if (constraint)
            constraint->setActive(false);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutConstraint::constraintWithMultiplier(double multiplier) const
{
    auto copy = constraintWithItem(firstItem(), m_firstAttribute, m_relation, secondItem(), m_secondAttribute, multiplier, m_constant);
    copy->m_priority = m_priority;
    copy->m_identifier = m_identifier;
    return copy;
}

std::string OsLayoutConstraint::description() const
{
    std::string out = "<OsLayoutConstraint";
    if (!m_identifier.empty())
        out += " '" + m_identifier + "'";
    out += " " + itemName(firstItem()) + "." + attributeName(m_firstAttribute);
    out += m_relation == OsLayoutRelation::Equal ? " == " : m_relation == OsLayoutRelation::LessThanOrEqual ? " <= " : " >= ";
    bool hasSecond = m_secondAttribute != OsLayoutAttribute::NotAnAttribute;
    if (hasSecond) {
        if (m_multiplier != 1)
            out += OsView::dumpNumber(m_multiplier) + "*";
        out += itemName(secondItem()) + "." + attributeName(m_secondAttribute);
    }
    if (!hasSecond)
        out += OsView::dumpNumber(m_constant);
    else if (m_constant != 0)
        out += (m_constant > 0 ? " + " : " - ") + OsView::dumpNumber(std::abs(m_constant));
    if (m_priority < OsLayoutPriorityRequired)
        out += " @" + OsView::dumpNumber(m_priority);
    return out + ">";
}

std::shared_ptr<OsLayoutConstraint> OsLayoutAnchor::make(OsLayoutRelation relation, OsLayoutAnchor const* other, double multiplier, double constant) const
{
    return OsLayoutConstraint::constraintWithItem(m_item, m_attribute, relation, other ? other->m_item : nullptr,
        other ? other->m_attribute : OsLayoutAttribute::NotAnAttribute, multiplier, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutAnchor::constraintEqualToAnchor(OsLayoutAnchor const& other, double constant) const
{
    return make(OsLayoutRelation::Equal, &other, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutAnchor::constraintGreaterThanOrEqualToAnchor(OsLayoutAnchor const& other, double constant) const
{
    return make(OsLayoutRelation::GreaterThanOrEqual, &other, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutAnchor::constraintLessThanOrEqualToAnchor(OsLayoutAnchor const& other, double constant) const
{
    return make(OsLayoutRelation::LessThanOrEqual, &other, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintEqualToConstant(double constant) const
{
    return make(OsLayoutRelation::Equal, nullptr, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return make(OsLayoutRelation::GreaterThanOrEqual, nullptr, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintLessThanOrEqualToConstant(double constant) const
{
    return make(OsLayoutRelation::LessThanOrEqual, nullptr, 1, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant) const
{
    return make(OsLayoutRelation::Equal, &other, multiplier, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintGreaterThanOrEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant) const
{
    return make(OsLayoutRelation::GreaterThanOrEqual, &other, multiplier, constant);
}

std::shared_ptr<OsLayoutConstraint> OsLayoutDimension::constraintLessThanOrEqualToAnchor(OsLayoutDimension const& other, double multiplier, double constant) const
{
    return make(OsLayoutRelation::LessThanOrEqual, &other, multiplier, constant);
}

std::shared_ptr<OsLayoutGuide> OsLayoutGuide::create()
{
    return std::shared_ptr<OsLayoutGuide>(new OsLayoutGuide);
}

OsLayoutGuide::~OsLayoutGuide()
{
    OsLayoutEngine::shared().itemDestroyed(this);
}

OsRect OsLayoutGuide::layoutFrame() const
{
    if (auto frame = OsLayoutEngine::shared().solvedFrame(*this))
        return *frame;
    if (m_systemInsets && m_owningView)
        return m_owningView->bounds().insetBy(m_owningView->insetsForGuide(*this));
    return OsRectZero;
}

OsLayoutXAxisAnchor OsLayoutGuide::leadingAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Leading }; }
OsLayoutXAxisAnchor OsLayoutGuide::trailingAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Trailing }; }
OsLayoutXAxisAnchor OsLayoutGuide::leftAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Left }; }
OsLayoutXAxisAnchor OsLayoutGuide::rightAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Right }; }
OsLayoutXAxisAnchor OsLayoutGuide::centerXAnchor() { return { layoutItemPointer(), OsLayoutAttribute::CenterX }; }
OsLayoutYAxisAnchor OsLayoutGuide::topAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Top }; }
OsLayoutYAxisAnchor OsLayoutGuide::bottomAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Bottom }; }
OsLayoutYAxisAnchor OsLayoutGuide::centerYAnchor() { return { layoutItemPointer(), OsLayoutAttribute::CenterY }; }
OsLayoutDimension OsLayoutGuide::widthAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Width }; }
OsLayoutDimension OsLayoutGuide::heightAnchor() { return { layoutItemPointer(), OsLayoutAttribute::Height }; }
