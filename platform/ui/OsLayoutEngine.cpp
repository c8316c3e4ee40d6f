#include "OsLayoutEngine.h"

#include "OsLog.h"
#include "OsView.h"
#include "OsWindow.h"

#include <cmath>

namespace OsLayoutEngineDetail {
static OsLog const& layoutLog()
{
    static OsLog log("com.kestrane.platform", "Layout");
    return log;
}
using Relation = OsLinearSolver::Relation;

static Relation relationFor(OsLayoutRelation relation)
{
    switch (relation) {
    case OsLayoutRelation::LessThanOrEqual:
        return Relation::LessThanOrEqual;
    case OsLayoutRelation::GreaterThanOrEqual:
        return Relation::GreaterThanOrEqual;
    default:
        return Relation::Equal;
    }
}

static bool isRightToLeft(OsLayoutItem& item)
{
    auto* view = item.layoutOwnerView();
    auto window = view ? view->window() : nullptr;
    return window && window->isRightToLeft();
}
} // namespace OsLayoutEngineDetail

using namespace OsLayoutEngineDetail;

OsLayoutEngine& OsLayoutEngine::shared()
{
    // Views live on the main thread; one engine serves them.
    static OsLayoutEngine* engine = new OsLayoutEngine;
    return *engine;
}

double OsLayoutEngine::strengthForPriority(OsLayoutPriority priority)
{
    if (priority >= OsLayoutPriorityRequired)
        return OsLinearSolver::required;
    // Each 50 points of priority doubles the weight, so that a higher
    // priority outweighs several lower ones, up to about a million below
    // the required strength.
    return std::pow(2.0, std::max<double>(priority, 1) / 50.0);
}

OsLayoutEngine::Item& OsLayoutEngine::ensure(OsLayoutItem& item)
{
    auto it = m_items.find(&item);
    if (it != m_items.end())
        return it->second;
    Item& entry = m_items[&item];
    entry.key = &item;
    entry.item = item.layoutItemPointer();
    entry.minX = m_solver.newVariable();
    entry.minY = m_solver.newVariable();
    entry.width = m_solver.newVariable();
    entry.height = m_solver.newVariable();
    // Coordinates come through the ancestors: they take part too.
    OsView* owner = item.layoutOwnerView();
    OsLayoutItem* parent = item.isLayoutGuide() ? static_cast<OsLayoutItem*>(owner) : (owner ? owner->superview().get() : nullptr);
    if (parent && parent != &item) {
        auto& parentEntry = ensure(*parent);
        ++parentEntry.dependents;
    }
    placeItem(entry);
    placeIntrinsic(entry);
    return entry;
}

void OsLayoutEngine::release(OsLayoutItem const* key)
{
    auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    Item& entry = it->second;
    if (entry.references > 0 || entry.dependents > 0)
        return;
    clearPlacement(entry);
    for (auto id : entry.intrinsic)
        m_solver.removeConstraint(id);
    auto item = entry.item.lock();
    m_items.erase(it);
    if (!item)
        return;
    OsView* owner = item->layoutOwnerView();
    OsLayoutItem* parent = item->isLayoutGuide() ? static_cast<OsLayoutItem*>(owner) : (owner ? owner->superview().get() : nullptr);
    if (parent) {
        auto p = m_items.find(parent);
        if (p != m_items.end()) {
            --p->second.dependents;
            release(parent);
        }
    }
}

void OsLayoutEngine::clearPlacement(Item& entry)
{
    for (auto id : entry.fixed)
        m_solver.removeConstraint(id);
    entry.fixed.clear();
    entry.fixedFrame = false;
}

void OsLayoutEngine::placeItem(Item& entry)
{
    auto item = entry.item.lock();
    if (!item)
        return;
    OsView* owner = item->layoutOwnerView();
    auto fix = [&](OsLinearSolver::Expression expression) {
        if (auto id = m_solver.addConstraint(expression, Relation::Equal, OsLinearSolver::required))
            entry.fixed.push_back(*id);
    };
    // Fixed placements are rebuilt whole: they change rarely (frames set by
    // autoresizing, insets), and constants are updated in place below.
    if (item->isLayoutGuide()) {
        auto* guide = static_cast<OsLayoutGuide*>(item.get());
        if (!guide->isSystemGuide() || !owner)
            return;
        auto& ownerEntry = ensure(*owner);
        OsEdgeInsets insets = owner->insetsForGuide(*guide);
        // The guide follows the owner's solved edges, so that a view sized
        // by its constraints has margins on the size it is being given.
        double values[4] = { insets.left, insets.top, -(insets.left + insets.right), -(insets.top + insets.bottom) };
        if (entry.fixed.size() == 4) {
            for (int i = 0; i < 4; ++i)
                m_solver.setConstant(entry.fixed[size_t(i)], -values[i]);
            return;
        }
        clearPlacement(entry);
        fix(OsLinearSolver::Expression {}.add(entry.minX, 1).add(ownerEntry.minX, -1));
        fix(OsLinearSolver::Expression {}.add(entry.minY, 1).add(ownerEntry.minY, -1));
        fix(OsLinearSolver::Expression {}.add(entry.width, 1).add(ownerEntry.width, -1));
        fix(OsLinearSolver::Expression {}.add(entry.height, 1).add(ownerEntry.height, -1));
        for (int i = 0; i < 4; ++i)
            m_solver.setConstant(entry.fixed[size_t(i)], -values[i]);
        entry.fixedFrame = true;
        return;
    }
    auto* view = static_cast<OsView*>(item.get());
    auto superview = view->superview();
    bool fixed = !superview || view->translatesAutoresizingMaskIntoConstraints();
    if (!fixed) {
        clearPlacement(entry);
        return;
    }
    OsRect frame = view->frame();
    double values[4] = { superview ? frame.origin.x : 0, superview ? frame.origin.y : 0, frame.size.width, frame.size.height };
    if (entry.fixedFrame && entry.fixed.size() == 4) {
        for (int i = 0; i < 4; ++i)
            m_solver.setConstant(entry.fixed[size_t(i)], -values[i]);
        return;
    }
    clearPlacement(entry);
    OsLinearSolver::Expression x, y;
    x.add(entry.minX, 1);
    y.add(entry.minY, 1);
    if (superview) {
        auto& parentEntry = ensure(*superview);
        x.add(parentEntry.minX, -1);
        y.add(parentEntry.minY, -1);
    }
    fix(x);
    fix(y);
    fix(OsLinearSolver::Expression {}.add(entry.width, 1));
    fix(OsLinearSolver::Expression {}.add(entry.height, 1));
    for (int i = 0; i < 4 && i < int(entry.fixed.size()); ++i)
        m_solver.setConstant(entry.fixed[size_t(i)], -values[i]);
    entry.fixedFrame = true;
}

void OsLayoutEngine::placeIntrinsic(Item& entry)
{
    for (auto id : entry.intrinsic)
        m_solver.removeConstraint(id);
    entry.intrinsic.clear();
    auto item = entry.item.lock();
    if (!item || item->isLayoutGuide() || entry.fixedFrame)
        return;
    auto* view = static_cast<OsView*>(item.get());
    OsSize intrinsic = view->intrinsicContentSize();
    struct Axis {
        double value;
        OsLinearSolver::Variable variable;
        OsLayoutConstraintAxis axis;
    };
    for (auto const& axis : { Axis { intrinsic.width, entry.width, OsLayoutConstraintAxis::Horizontal }, Axis { intrinsic.height, entry.height, OsLayoutConstraintAxis::Vertical } }) {
        if (axis.value < 0)
            continue;
        OsLinearSolver::Expression e;
        e.add(axis.variable, 1);
        e.constant = -axis.value;
        if (auto id = m_solver.addConstraint(e, Relation::LessThanOrEqual, strengthForPriority(view->contentHuggingPriorityForAxis(axis.axis))))
            entry.intrinsic.push_back(*id);
        if (auto id = m_solver.addConstraint(e, Relation::GreaterThanOrEqual, strengthForPriority(view->contentCompressionResistancePriorityForAxis(axis.axis))))
            entry.intrinsic.push_back(*id);
    }
    // Sizes never go below zero.
    for (auto variable : { entry.width, entry.height }) {
        if (auto id = m_solver.addConstraint(OsLinearSolver::Expression {}.add(variable, 1), Relation::GreaterThanOrEqual, OsLinearSolver::required))
            entry.intrinsic.push_back(*id);
    }
}

OsLinearSolver::Expression OsLayoutEngine::attributeExpression(OsLayoutItem& item, OsLayoutAttribute attribute, double scale) const
{
    OsLinearSolver::Expression e;
    auto const& entry = m_items.at(&item);
    OsEdgeInsets margins {};
    if (!item.isLayoutGuide() && attribute >= OsLayoutAttribute::LeftMargin)
        margins = static_cast<OsView&>(item).layoutMargins();
    bool rtl = isRightToLeft(item);
    auto left = [&](double inset) { e.add(entry.minX, scale); e.constant += scale * inset; };
    auto right = [&](double inset) { e.add(entry.minX, scale).add(entry.width, scale); e.constant -= scale * inset; };
    auto top = [&](double inset) { e.add(entry.minY, scale); e.constant += scale * inset; };
    auto bottom = [&](double inset) { e.add(entry.minY, scale).add(entry.height, scale); e.constant -= scale * inset; };
    switch (attribute) {
    case OsLayoutAttribute::Left: left(0); break;
    case OsLayoutAttribute::Right: right(0); break;
    // Right to left, leading and trailing positions run leftwards: they are
    // measured as negative x, so that "+ 20" still moves inwards.
    case OsLayoutAttribute::Leading:
        if (rtl) {
            scale = -scale;
            right(0);
        } else {
            left(0);
        }
        break;
    case OsLayoutAttribute::Trailing:
        if (rtl) {
            scale = -scale;
            left(0);
        } else {
            right(0);
        }
        break;
    case OsLayoutAttribute::Top: top(0); break;
    case OsLayoutAttribute::Bottom:
    case OsLayoutAttribute::LastBaseline:
    case OsLayoutAttribute::FirstBaseline:
        bottom(0);
        break;
    case OsLayoutAttribute::Width: e.add(entry.width, scale); break;
    case OsLayoutAttribute::Height: e.add(entry.height, scale); break;
    case OsLayoutAttribute::CenterX: e.add(entry.minX, scale).add(entry.width, scale / 2); break;
    case OsLayoutAttribute::CenterY: e.add(entry.minY, scale).add(entry.height, scale / 2); break;
    case OsLayoutAttribute::LeftMargin: left(margins.left); break;
    case OsLayoutAttribute::RightMargin: right(margins.right); break;
    case OsLayoutAttribute::LeadingMargin:
        if (rtl) {
            scale = -scale;
            right(margins.right);
        } else {
            left(margins.left);
        }
        break;
    case OsLayoutAttribute::TrailingMargin:
        if (rtl) {
            scale = -scale;
            left(margins.left);
        } else {
            right(margins.right);
        }
        break;
    case OsLayoutAttribute::TopMargin: top(margins.top); break;
    case OsLayoutAttribute::BottomMargin: bottom(margins.bottom); break;
    case OsLayoutAttribute::CenterXWithinMargins:
        e.add(entry.minX, scale).add(entry.width, scale / 2);
        e.constant += scale * (margins.left - margins.right) / 2;
        break;
    case OsLayoutAttribute::CenterYWithinMargins:
        e.add(entry.minY, scale).add(entry.height, scale / 2);
        e.constant += scale * (margins.top - margins.bottom) / 2;
        break;
    case OsLayoutAttribute::NotAnAttribute:
        break;
    }
    return e;
}

bool OsLayoutEngine::addToSolver(OsLayoutConstraint& constraint)
{
    auto first = constraint.firstItem();
    if (!first)
        return false;
    auto second = constraint.secondItem();
    auto e = attributeExpression(*first, constraint.firstAttribute(), 1);
    if (second && constraint.secondAttribute() != OsLayoutAttribute::NotAnAttribute) {
        auto s = attributeExpression(*second, constraint.secondAttribute(), -constraint.multiplier());
        e.terms.insert(e.terms.end(), s.terms.begin(), s.terms.end());
        e.constant += s.constant;
    }
    e.constant -= constraint.constant();
    auto id = m_solver.addConstraint(e, relationFor(constraint.relation()), strengthForPriority(constraint.priority()));
    if (!id) {
        m_broken.insert(&constraint);
        layoutLog().error("Unable to simultaneously satisfy constraints. Will attempt to recover by breaking constraint {}", OsPublic(constraint.description()));
        return false;
    }
    m_broken.erase(&constraint);
    m_solverIDs[&constraint] = *id;
    return true;
}

void OsLayoutEngine::activate(OsLayoutConstraint& constraint)
{
    if (m_active.count(&constraint))
        return;
    auto first = constraint.firstItem();
    if (!first)
        return;
    auto second = constraint.secondItem();
    auto& firstEntry = ensure(*first);
    ++firstEntry.references;
    firstEntry.constraints.insert(&constraint);
    if (second) {
        auto& secondEntry = ensure(*second);
        ++secondEntry.references;
        secondEntry.constraints.insert(&constraint);
    }
    m_active[&constraint] = constraint.sharedAs<OsLayoutConstraint>();
    addToSolver(constraint);
    m_dirty = true;
    scheduleLayout(first.get());
}

void OsLayoutEngine::deactivate(OsLayoutConstraint& constraint)
{
    auto it = m_active.find(&constraint);
    if (it == m_active.end())
        return;
    auto keepAlive = it->second;
    m_active.erase(it);
    auto id = m_solverIDs.find(&constraint);
    if (id != m_solverIDs.end()) {
        m_solver.removeConstraint(id->second);
        m_solverIDs.erase(id);
    }
    m_broken.erase(&constraint);
    for (auto item : { constraint.firstItem(), constraint.secondItem() }) {
        if (!item)
            continue;
        auto entry = m_items.find(item.get());
        if (entry == m_items.end())
            continue;
        entry->second.constraints.erase(&constraint);
        --entry->second.references;
        scheduleLayout(item.get());
        release(item.get());
    }
    m_dirty = true;
}

void OsLayoutEngine::constantChanged(OsLayoutConstraint& constraint)
{
    if (!m_active.count(&constraint))
        return;
    auto id = m_solverIDs.find(&constraint);
    if (id == m_solverIDs.end()) {
        // Broken before: it may fit now.
        addToSolver(constraint);
    } else {
        // The solver's expression is "first - multiplier × second - constant",
        // whose own constant also holds the margins of margin attributes.
        auto first = constraint.firstItem();
        auto second = constraint.secondItem();
        double base = 0;
        if (first)
            base += attributeExpression(*first, constraint.firstAttribute(), 1).constant;
        if (second && constraint.secondAttribute() != OsLayoutAttribute::NotAnAttribute)
            base += attributeExpression(*second, constraint.secondAttribute(), -constraint.multiplier()).constant;
        if (!m_solver.setConstant(id->second, base - constraint.constant())) {
            m_solver.removeConstraint(id->second);
            m_solverIDs.erase(id);
            addToSolver(constraint);
        }
    }
    m_dirty = true;
    scheduleLayout(constraint.firstItem().get());
}

void OsLayoutEngine::priorityChanged(OsLayoutConstraint& constraint)
{
    if (!m_active.count(&constraint))
        return;
    auto id = m_solverIDs.find(&constraint);
    if (id != m_solverIDs.end()) {
        m_solver.removeConstraint(id->second);
        m_solverIDs.erase(id);
    }
    addToSolver(constraint);
    m_dirty = true;
    scheduleLayout(constraint.firstItem().get());
}

void OsLayoutEngine::viewGeometryChanged(OsView& view)
{
    auto it = m_items.find(&view);
    if (it == m_items.end())
        return;
    bool wasFixed = it->second.fixedFrame;
    placeItem(it->second);
    if (wasFixed != it->second.fixedFrame)
        placeIntrinsic(it->second);
    // System guides follow the view's size and insets.
    for (auto& guide : view.layoutGuides()) {
        auto g = m_items.find(guide.get());
        if (g != m_items.end())
            placeItem(g->second);
    }
    m_dirty = true;
    scheduleLayout(&view);
}

void OsLayoutEngine::intrinsicSizeChanged(OsView& view)
{
    auto it = m_items.find(&view);
    if (it == m_items.end())
        return;
    placeIntrinsic(it->second);
    m_dirty = true;
    scheduleLayout(&view);
}

void OsLayoutEngine::itemDestroyed(OsLayoutItem const* key)
{
    auto it = m_items.find(key);
    if (it == m_items.end())
        return;
    for (auto* constraint : std::set<OsLayoutConstraint*>(it->second.constraints)) {
        auto active = m_active.find(constraint);
        if (active == m_active.end())
            continue;
        auto keep = active->second;
        auto id = m_solverIDs.find(constraint);
        if (id != m_solverIDs.end()) {
            m_solver.removeConstraint(id->second);
            m_solverIDs.erase(id);
        }
        m_active.erase(active);
        m_broken.erase(constraint);
        for (auto& [otherKey, entry] : m_items) {
            if (otherKey != key && entry.constraints.erase(constraint))
                --entry.references;
        }
    }
    Item& entry = it->second;
    clearPlacement(entry);
    for (auto id : entry.intrinsic)
        m_solver.removeConstraint(id);
    m_items.erase(it);
    m_dirty = true;
}

// A view placed while it had no superview was fixed at its frame, whatever
// its own setting; in a superview it is placed by its setting again.
void OsLayoutEngine::attachedToSuperview(OsView& view)
{
    auto it = m_items.find(&view);
    if (it == m_items.end())
        return;
    clearPlacement(it->second);
    if (auto superview = view.superview())
        ++ensure(*superview).dependents;
    it = m_items.find(&view);
    placeItem(it->second);
    m_dirty = true;
    scheduleLayout(&view);
}

void OsLayoutEngine::detachSubtree(OsView& view)
{
    std::vector<std::shared_ptr<OsLayoutConstraint>> crossing;
    for (auto& [pointer, constraint] : m_active) {
        auto first = constraint->firstItem();
        auto second = constraint->secondItem();
        if (!first || !second)
            continue;
        bool firstInside = first->layoutOwnerView() && first->layoutOwnerView()->isDescendantOfView(&view);
        bool secondInside = second->layoutOwnerView() && second->layoutOwnerView()->isDescendantOfView(&view);
        if (firstInside != secondInside)
            crossing.push_back(constraint);
    }
    for (auto& constraint : crossing)
        constraint->setActive(false);
    // The view's placement referred to its old superview.
    auto it = m_items.find(&view);
    if (it != m_items.end()) {
        clearPlacement(it->second);
        auto superview = view.superview();
        if (superview) {
            auto p = m_items.find(superview.get());
            if (p != m_items.end()) {
                --p->second.dependents;
                release(superview.get());
            }
        }
        // Re-placed when it joins a new tree.
        auto item = it->second.item.lock();
        m_items.erase(it);
        (void)item;
    }
}

bool OsLayoutEngine::participates(OsLayoutItem const* item) const
{
    return m_items.count(item);
}

std::optional<OsRect> OsLayoutEngine::solvedFrame(OsLayoutItem const& item) const
{
    auto it = m_items.find(&item);
    if (it == m_items.end())
        return std::nullopt;
    auto const& entry = it->second;
    OsRect frame(m_solver.valueOf(entry.minX), m_solver.valueOf(entry.minY), m_solver.valueOf(entry.width), m_solver.valueOf(entry.height));
    auto pointer = entry.item.lock();
    if (!pointer)
        return std::nullopt;
    OsView* owner = pointer->layoutOwnerView();
    OsLayoutItem const* parent = pointer->isLayoutGuide() ? static_cast<OsLayoutItem const*>(owner) : (owner ? owner->superview().get() : nullptr);
    if (parent) {
        auto p = m_items.find(parent);
        if (p != m_items.end()) {
            frame.origin.x -= m_solver.valueOf(p->second.minX);
            frame.origin.y -= m_solver.valueOf(p->second.minY);
        }
    }
    // Values within a rounding error of whole points are whole points.
    auto snap = [](double v) { return std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    frame = OsRect(snap(frame.origin.x), snap(frame.origin.y), snap(frame.size.width), snap(frame.size.height));
    return frame;
}

void OsLayoutEngine::applyFramesToSubviewsOf(OsView& view)
{
    if (m_items.empty())
        return;
    for (auto& subview : std::vector<std::shared_ptr<OsView>>(view.subviews())) {
        if (subview->translatesAutoresizingMaskIntoConstraints())
            continue;
        auto frame = solvedFrame(*subview);
        if (frame && !(*frame == subview->frame()))
            subview->setFrame(*frame);
    }
}

void OsLayoutEngine::markChangedViews()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    for (auto& [key, entry] : m_items) {
        auto item = entry.item.lock();
        if (!item || item->isLayoutGuide())
            continue;
        auto* view = static_cast<OsView*>(item.get());
        if (view->translatesAutoresizingMaskIntoConstraints() || !view->superview())
            continue;
        auto frame = solvedFrame(*view);
        if (frame && !(*frame == view->frame()))
            view->superview()->setNeedsLayout();
    }
}

std::vector<std::shared_ptr<OsLayoutConstraint>> OsLayoutEngine::constraintsAffecting(OsLayoutItem const& item) const
{
    std::vector<std::shared_ptr<OsLayoutConstraint>> out;
    auto it = m_items.find(&item);
    if (it == m_items.end())
        return out;
    for (auto* constraint : it->second.constraints) {
        auto active = m_active.find(constraint);
        if (active != m_active.end())
            out.push_back(active->second);
    }
    return out;
}

std::vector<std::shared_ptr<OsLayoutConstraint>> OsLayoutEngine::brokenConstraints() const
{
    std::vector<std::shared_ptr<OsLayoutConstraint>> out;
    for (auto* constraint : m_broken) {
        auto active = m_active.find(constraint);
        if (active != m_active.end())
            out.push_back(active->second);
    }
    return out;
}

OsSize OsLayoutEngine::fittingSize(OsView& view, OsSize target, OsLayoutPriority horizontal, OsLayoutPriority vertical)
{
    auto& entry = ensure(view);
    ++entry.references;
    bool wasFixed = entry.fixedFrame;
    if (wasFixed) {
        clearPlacement(entry);
        placeIntrinsic(entry);
    }
    std::vector<OsLinearSolver::ConstraintID> temporary;
    // Keep the view where it is while its size is measured.
    OsRect frame = view.frame();
    auto superview = view.superview();
    if (!superview) {
        if (auto id = m_solver.addConstraint(OsLinearSolver::Expression {}.add(entry.minX, 1), Relation::Equal, OsLinearSolver::required))
            temporary.push_back(*id);
        if (auto id = m_solver.addConstraint(OsLinearSolver::Expression {}.add(entry.minY, 1), Relation::Equal, OsLinearSolver::required))
            temporary.push_back(*id);
    } else {
        (void)frame;
    }
    OsLinearSolver::Expression w;
    w.add(entry.width, 1);
    w.constant = -target.width;
    OsLinearSolver::Expression h;
    h.add(entry.height, 1);
    h.constant = -target.height;
    if (auto id = m_solver.addConstraint(w, Relation::Equal, strengthForPriority(horizontal)))
        temporary.push_back(*id);
    if (auto id = m_solver.addConstraint(h, Relation::Equal, strengthForPriority(vertical)))
        temporary.push_back(*id);
    OsSize size { m_solver.valueOf(entry.width), m_solver.valueOf(entry.height) };
    for (auto id : temporary)
        m_solver.removeConstraint(id);
    --entry.references;
    if (wasFixed) {
        placeItem(entry);
        placeIntrinsic(entry);
    }
    release(&view);
    auto snap = [](double v) { return std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    return { snap(size.width), snap(size.height) };
}

void OsLayoutEngine::scheduleLayout(OsLayoutItem* item)
{
    if (!item)
        return;
    OsView* view = item->layoutOwnerView();
    if (!view)
        return;
    if (auto superview = view->superview())
        superview->setNeedsLayout();
    else
        view->setNeedsLayout();
}
