#include "OsStackView.h"

#include <algorithm>

namespace OsStackViewDetail {
struct AxisAttributes {
    OsLayoutAttribute leading, trailing, size, center;
};

static AxisAttributes alongAttributes(OsLayoutConstraintAxis axis)
{
    if (axis == OsLayoutConstraintAxis::Horizontal)
        return { OsLayoutAttribute::Leading, OsLayoutAttribute::Trailing, OsLayoutAttribute::Width, OsLayoutAttribute::CenterX };
    return { OsLayoutAttribute::Top, OsLayoutAttribute::Bottom, OsLayoutAttribute::Height, OsLayoutAttribute::CenterY };
}

static AxisAttributes acrossAttributes(OsLayoutConstraintAxis axis)
{
    return alongAttributes(axis == OsLayoutConstraintAxis::Horizontal ? OsLayoutConstraintAxis::Vertical : OsLayoutConstraintAxis::Horizontal);
}
} // namespace OsStackViewDetail

std::shared_ptr<OsStackView> OsStackView::create(std::vector<std::shared_ptr<OsView>> arrangedSubviews)
{
    std::shared_ptr<OsStackView> stack(new OsStackView(OsRectZero));
    for (auto& view : arrangedSubviews)
        stack->addArrangedSubview(view);
    return stack;
}

void OsStackView::addArrangedSubview(std::shared_ptr<OsView> const& view)
{
    insertArrangedSubviewAtIndex(view, m_arranged.size());
}

void OsStackView::insertArrangedSubviewAtIndex(std::shared_ptr<OsView> const& view, size_t index)
{
    if (!view || view.get() == this)
        return;
    std::erase(m_arranged, view);
    index = std::min(index, m_arranged.size());
    m_arranged.insert(m_arranged.begin() + ptrdiff_t(index), view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (view->superview().get() != this)
        addSubview(view);
    arrangementChanged();
}

void OsStackView::removeArrangedSubview(std::shared_ptr<OsView> const& view)
{
    if (!view || std::find(m_arranged.begin(), m_arranged.end(), view) == m_arranged.end())
        return;
    // The arrangement's constraints go before the view leaves it, so that it
    // is not left holding them.
    clearArrangement();
    std::erase(m_arranged, view);
    m_customSpacing.erase(view.get());
    arrangementChanged();
}

void OsStackView::willRemoveSubview(OsView& view)
{
    OsView::willRemoveSubview(view);
    auto it = std::find_if(m_arranged.begin(), m_arranged.end(), [&](auto const& v) { return v.get() == &view; });
    if (it == m_arranged.end())
        return;
    clearArrangement();
    m_arranged.erase(it);
    m_customSpacing.erase(&view);
    arrangementChanged();
}

void OsStackView::subviewLayoutInputsDidChange(OsView& view)
{
    auto it = std::find_if(m_arranged.begin(), m_arranged.end(), [&](auto const& v) { return v.get() == &view; });
    if (it == m_arranged.end())
        return;
    // The solver follows intrinsic sizes by itself; the arrangement is
    // rebuilt when a view was hidden or shown, or when sizes set the shares.
    auto built = m_builtHidden.find(&view);
    bool hiddenChanged = built == m_builtHidden.end() || built->second != view.isHidden();
    if (hiddenChanged || m_distribution == OsStackViewDistribution::FillProportionally)
        arrangementChanged();
}

void OsStackView::setAxis(OsLayoutConstraintAxis axis)
{
    if (axis == m_axis)
        return;
    m_axis = axis;
    arrangementChanged();
}

void OsStackView::setDistribution(OsStackViewDistribution distribution)
{
    if (distribution == m_distribution)
        return;
    m_distribution = distribution;
    arrangementChanged();
}

void OsStackView::setAlignment(OsStackViewAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    arrangementChanged();
}

void OsStackView::setSpacing(double spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    arrangementChanged();
}

double OsStackView::customSpacingAfterView(OsView const& view) const
{
    auto it = m_customSpacing.find(&view);
    return it == m_customSpacing.end() ? OsStackViewSpacingUseDefault : it->second;
}

void OsStackView::setCustomSpacing(double spacing, std::shared_ptr<OsView> const& afterView)
{
    if (!afterView || std::find(m_arranged.begin(), m_arranged.end(), afterView) == m_arranged.end())
        return;
    if (spacing == OsStackViewSpacingUseDefault)
        m_customSpacing.erase(afterView.get());
    else
        m_customSpacing[afterView.get()] = spacing;
    arrangementChanged();
}

void OsStackView::setLayoutMarginsRelativeArrangement(bool value)
{
    if (value == m_marginsRelative)
        return;
    m_marginsRelative = value;
    arrangementChanged();
}

double OsStackView::gapAfter(OsView const& view) const
{
    double gap = customSpacingAfterView(view);
    if (gap == OsStackViewSpacingUseDefault)
        gap = m_spacing;
    if (gap == OsStackViewSpacingUseSystem || gap == OsStackViewSpacingUseDefault)
        gap = systemSpacing;
    return gap;
}

void OsStackView::arrangementChanged()
{
    m_arrangementValid = false;
    setNeedsUpdateConstraints();
}

void OsStackView::updateConstraints()
{
    OsView::updateConstraints();
    if (m_arrangementValid)
        return;
    clearArrangement();
    buildArrangement();
    m_arrangementValid = true;
}

void OsStackView::clearArrangement()
{
    OsLayoutConstraint::deactivateConstraints(m_arrangementConstraints);
    m_arrangementConstraints.clear();
    for (auto& spacer : m_spacers)
        removeLayoutGuide(spacer);
    m_spacers.clear();
    m_arrangementValid = false;
}

void OsStackView::buildArrangement()
{
    using namespace OsStackViewDetail;
    using Attr = OsLayoutAttribute;
    using Rel = OsLayoutRelation;
    auto along = alongAttributes(m_axis);
    auto across = acrossAttributes(m_axis);
    std::shared_ptr<OsLayoutItem> container = m_marginsRelative ? layoutMarginsGuide()->layoutItemPointer() : layoutItemPointer();
    std::vector<std::shared_ptr<OsLayoutConstraint>> made;
    auto relate = [&](std::shared_ptr<OsLayoutItem> const& first, Attr a, Rel relation, std::shared_ptr<OsLayoutItem> const& second, Attr b,
                      double multiplier, double constant, OsLayoutPriority priority, char const* identifier) {
        auto constraint = OsLayoutConstraint::constraintWithItem(first, a, relation, second, b, multiplier, constant);
        constraint->setPriority(priority);
        constraint->setIdentifier(identifier);
        made.push_back(constraint);
    };

    std::vector<std::shared_ptr<OsView>> shown;
    m_builtHidden.clear();
    for (auto& view : m_arranged) {
        m_builtHidden[view.get()] = view->isHidden();
        if (view->isHidden()) {
            // Collapsed in place: no room along the axis.
            auto item = view->layoutItemPointer();
            relate(item, along.size, Rel::Equal, nullptr, Attr::NotAnAttribute, 1, 0, OsLayoutPriorityRequired, "OsStackView-hiding");
            relate(item, along.leading, Rel::Equal, container, along.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-hiding");
            relate(item, across.leading, Rel::Equal, container, across.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-hiding");
            continue;
        }
        shown.push_back(view);
    }

    if (!shown.empty()) {
        // Along the axis: the ends meet the container's edges, neighbours
        // follow each other by the distribution's rule.
        relate(shown.front()->layoutItemPointer(), along.leading, Rel::Equal, container, along.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-canvas-connection");
        relate(container, along.trailing, Rel::Equal, shown.back()->layoutItemPointer(), along.trailing, 1, 0, OsLayoutPriorityRequired, "OsStackView-canvas-connection");
        bool equalGaps = m_distribution == OsStackViewDistribution::EqualSpacing || m_distribution == OsStackViewDistribution::EqualCentering;
        std::shared_ptr<OsLayoutGuide> firstSpacer;
        double totalGaps = 0;
        for (size_t i = 1; i < shown.size(); ++i) {
            auto previous = shown[i - 1]->layoutItemPointer();
            auto current = shown[i]->layoutItemPointer();
            double gap = gapAfter(*shown[i - 1]);
            totalGaps += gap;
            if (!equalGaps) {
                relate(current, along.leading, Rel::Equal, previous, along.trailing, 1, gap, OsLayoutPriorityRequired, "OsStackView-spacing");
                continue;
            }
            relate(current, along.leading, Rel::GreaterThanOrEqual, previous, along.trailing, 1, gap, OsLayoutPriorityRequired, "OsStackView-spacing");
            auto spacer = OsLayoutGuide::create();
            spacer->setIdentifier("OsStackView-spacer");
            addLayoutGuide(spacer);
            m_spacers.push_back(spacer);
            auto spacerItem = spacer->layoutItemPointer();
            bool centres = m_distribution == OsStackViewDistribution::EqualCentering;
            relate(spacerItem, along.leading, Rel::Equal, previous, centres ? along.center : along.trailing, 1, 0, OsLayoutPriorityRequired, "OsStackView-spacer");
            relate(spacerItem, along.trailing, Rel::Equal, current, centres ? along.center : along.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-spacer");
            if (!firstSpacer)
                firstSpacer = spacer;
            else
                relate(spacerItem, along.size, Rel::Equal, firstSpacer->layoutItemPointer(), along.size, 1, 0,
                    centres ? OsLayoutPriority(999) : OsLayoutPriorityRequired, "OsStackView-equal-gaps");
        }
        if (m_distribution == OsStackViewDistribution::FillEqually) {
            for (size_t i = 1; i < shown.size(); ++i)
                relate(shown[i]->layoutItemPointer(), along.size, Rel::Equal, shown[0]->layoutItemPointer(), along.size, 1, 0, OsLayoutPriorityRequired, "OsStackView-fill-equally");
        } else if (m_distribution == OsStackViewDistribution::FillProportionally) {
            // Shares of the room left after the gaps, by intrinsic size.
            std::vector<double> sizes;
            double total = 0;
            for (auto& view : shown) {
                OsSize intrinsic = view->intrinsicContentSize();
                double size = std::max(0.0, m_axis == OsLayoutConstraintAxis::Horizontal ? intrinsic.width : intrinsic.height);
                sizes.push_back(size);
                total += size;
            }
            for (size_t i = 0; i < shown.size(); ++i) {
                double share = total > 0 ? sizes[i] / total : 1.0 / double(shown.size());
                relate(shown[i]->layoutItemPointer(), along.size, Rel::Equal, container, along.size, share, -totalGaps * share,
                    OsLayoutPriority(999), "OsStackView-fill-proportionally");
            }
        }

        // Across the axis.
        auto alignment = m_alignment;
        if (m_axis == OsLayoutConstraintAxis::Vertical && alignment == OsStackViewAlignment::FirstBaseline)
            alignment = OsStackViewAlignment::Leading;
        if (m_axis == OsLayoutConstraintAxis::Vertical && alignment == OsStackViewAlignment::LastBaseline)
            alignment = OsStackViewAlignment::Trailing;
        for (size_t i = 0; i < shown.size(); ++i) {
            auto item = shown[i]->layoutItemPointer();
            auto hugLeading = [&] { relate(container, across.leading, Rel::Equal, item, across.leading, 1, 0, OsLayoutPriorityFittingSizeLevel, "OsStackView-hugging"); };
            auto hugTrailing = [&] { relate(container, across.trailing, Rel::Equal, item, across.trailing, 1, 0, OsLayoutPriorityFittingSizeLevel, "OsStackView-hugging"); };
            auto within = [&](bool leading, bool trailing) {
                if (leading)
                    relate(item, across.leading, Rel::GreaterThanOrEqual, container, across.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                if (trailing)
                    relate(item, across.trailing, Rel::LessThanOrEqual, container, across.trailing, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
            };
            switch (alignment) {
            case OsStackViewAlignment::Fill:
                relate(item, across.leading, Rel::Equal, container, across.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                relate(item, across.trailing, Rel::Equal, container, across.trailing, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                break;
            case OsStackViewAlignment::Leading:
                relate(item, across.leading, Rel::Equal, container, across.leading, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                within(false, true);
                hugTrailing();
                break;
            case OsStackViewAlignment::Trailing:
                relate(item, across.trailing, Rel::Equal, container, across.trailing, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                within(true, false);
                hugLeading();
                break;
            case OsStackViewAlignment::Center:
                relate(item, across.center, Rel::Equal, container, across.center, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                within(true, true);
                hugLeading();
                break;
            case OsStackViewAlignment::FirstBaseline:
            case OsStackViewAlignment::LastBaseline: {
                auto baseline = alignment == OsStackViewAlignment::FirstBaseline ? Attr::FirstBaseline : Attr::LastBaseline;
                if (i > 0)
                    relate(item, baseline, Rel::Equal, shown[0]->layoutItemPointer(), baseline, 1, 0, OsLayoutPriorityRequired, "OsStackView-alignment");
                within(true, true);
                hugLeading();
                hugTrailing();
                break;
            }
            }
        }
    }
    m_arrangementConstraints = std::move(made);
    OsLayoutConstraint::activateConstraints(m_arrangementConstraints);
}

void OsStackView::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    out += m_axis == OsLayoutConstraintAxis::Horizontal ? " axis=horizontal" : " axis=vertical";
    out += " distribution=" + std::to_string(int64_t(m_distribution));
    out += " alignment=" + std::to_string(int64_t(m_alignment));
    if (m_spacing != 0)
        out += " spacing=" + dumpNumber(m_spacing);
}
