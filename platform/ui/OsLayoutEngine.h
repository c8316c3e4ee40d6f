#pragma once

#include "OsLayoutConstraint.h"
#include "OsLinearSolver.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class OsView;

// Turns active constraints into solver constraints and solved values into
// frames. One engine serves every view tree of the thread's windows: items
// of different trees never share constraints, so their systems stay apart
// inside the one solver. Changes (activation, constants, fixed frames of
// views that keep their autoresizing frames, intrinsic sizes) go into the
// solver at once, incrementally; the layout pass reads the solution.
class OsLayoutEngine {
public:
    static OsLayoutEngine& shared();

    void activate(OsLayoutConstraint&);
    void deactivate(OsLayoutConstraint&);
    void constantChanged(OsLayoutConstraint&);
    void priorityChanged(OsLayoutConstraint&);
    // A view's own frame (autoresizing), intrinsic size, margins or
    // translation flag changed.
    void viewGeometryChanged(OsView&);
    void attachedToSuperview(OsView&);
    void intrinsicSizeChanged(OsView&);
    void itemDestroyed(OsLayoutItem const*);
    // Deactivates constraints between the subtree of the view and views
    // outside it (the view is leaving its superview).
    void detachSubtree(OsView&);

    bool participates(OsLayoutItem const*) const;
    // The solved frame of an item, in its superview's (guides: owning
    // view's) coordinates; empty when the item is not solved.
    std::optional<OsRect> solvedFrame(OsLayoutItem const&) const;
    // Sets the frames of the view's subviews that constraints place.
    void applyFramesToSubviewsOf(OsView&);
    // Marks the superviews of views whose solved frame differs from their
    // frame, so that the next layout pass moves them.
    void markChangedViews();
    bool isDirty() const { return m_dirty; }
    std::vector<std::shared_ptr<OsLayoutConstraint>> constraintsAffecting(OsLayoutItem const&) const;
    std::vector<std::shared_ptr<OsLayoutConstraint>> brokenConstraints() const;

    // The size the view's constraints give it at the fitting priorities,
    // measured without moving it.
    OsSize fittingSize(OsView&, OsSize target, OsLayoutPriority horizontal, OsLayoutPriority vertical);

    OsLinearSolver& solver() { return m_solver; }
    static double strengthForPriority(OsLayoutPriority);

private:
    struct Item {
        OsLayoutItem const* key { nullptr };
        std::weak_ptr<OsLayoutItem> item;
        OsLinearSolver::Variable minX {}, minY {}, width {}, height {};
        std::vector<OsLinearSolver::ConstraintID> fixed;       // frame or system-guide placement
        std::vector<OsLinearSolver::ConstraintID> intrinsic;   // hugging and compression
        std::set<OsLayoutConstraint*> constraints;
        int references { 0 };
        // Ancestors take part to carry coordinates; they count here.
        int dependents { 0 };
        bool fixedFrame { false };
    };

    Item& ensure(OsLayoutItem&);
    void release(OsLayoutItem const*);
    void placeItem(Item&);
    void clearPlacement(Item&);
    void placeIntrinsic(Item&);
    bool addToSolver(OsLayoutConstraint&);
    OsLinearSolver::Expression attributeExpression(OsLayoutItem&, OsLayoutAttribute, double scale) const;
    void scheduleLayout(OsLayoutItem*);

    OsLinearSolver m_solver;
    std::map<OsLayoutItem const*, Item> m_items;
    std::map<OsLayoutConstraint*, std::shared_ptr<OsLayoutConstraint>> m_active;
    std::map<OsLayoutConstraint*, OsLinearSolver::ConstraintID> m_solverIDs;
    std::set<OsLayoutConstraint*> m_broken;
    bool m_dirty { false };
};
