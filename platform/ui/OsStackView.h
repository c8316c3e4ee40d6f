#pragma once

#include "OsView.h"

#include <map>
#include <memory>
#include <vector>

// Raw values are the platform's.
enum class OsStackViewDistribution : int64_t { Fill = 0, FillEqually = 1, FillProportionally = 2, EqualSpacing = 3, EqualCentering = 4 };
enum class OsStackViewAlignment : int64_t {
    Fill = 0,
    Leading = 1,
    Top = 1,
    FirstBaseline = 2,
    Center = 3,
    Trailing = 4,
    Bottom = 4,
    LastBaseline = 5,
};

// Spacing values that stand for "the stack's own spacing" and "the system's
// spacing" in custom spacing after a view.
inline constexpr double OsStackViewSpacingUseDefault = 3.4028234663852886e38;
inline constexpr double OsStackViewSpacingUseSystem = 1.1754943508222875e-38;

// Lines up its arranged subviews along an axis with constraints it keeps
// itself: the distribution decides the sizes and gaps along the axis, the
// alignment the placement across it. Hidden arranged views take no room (the
// others close up) and come back when shown. The stack has no size of its
// own: left unconstrained it wraps its arranged views.
class OsStackView : public OsView {
public:
    static std::shared_ptr<OsStackView> create(std::vector<std::shared_ptr<OsView>> arrangedSubviews = {});
    static constexpr double systemSpacing = 8;

    std::vector<std::shared_ptr<OsView>> const& arrangedSubviews() const { return m_arranged; }
    // Also makes the view a subview (at the end) and lets constraints place it.
    void addArrangedSubview(std::shared_ptr<OsView> const&);
    void insertArrangedSubviewAtIndex(std::shared_ptr<OsView> const&, size_t index);
    // The view stays a subview; removing it from the stack's subviews also
    // removes it from the arrangement.
    void removeArrangedSubview(std::shared_ptr<OsView> const&);

    OsLayoutConstraintAxis axis() const { return m_axis; }
    void setAxis(OsLayoutConstraintAxis);
    OsStackViewDistribution distribution() const { return m_distribution; }
    void setDistribution(OsStackViewDistribution);
    OsStackViewAlignment alignment() const { return m_alignment; }
    void setAlignment(OsStackViewAlignment);
    // The gap between neighbours (the least gap for the equal distributions).
    double spacing() const { return m_spacing; }
    void setSpacing(double);
    // A gap after one arranged view in place of the spacing.
    double customSpacingAfterView(OsView const&) const;
    void setCustomSpacing(double spacing, std::shared_ptr<OsView> const& afterView);
    // Arranges within the layout margins instead of the edges.
    bool isLayoutMarginsRelativeArrangement() const { return m_marginsRelative; }
    void setLayoutMarginsRelativeArrangement(bool);

    void updateConstraints() override;
    void willRemoveSubview(OsView&) override;
    void subviewLayoutInputsDidChange(OsView&) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsStackView(OsRect frame) : OsView(frame) { }

private:
    void arrangementChanged();
    void clearArrangement();
    void buildArrangement();
    double gapAfter(OsView const&) const;

    std::vector<std::shared_ptr<OsView>> m_arranged;
    OsLayoutConstraintAxis m_axis { OsLayoutConstraintAxis::Horizontal };
    OsStackViewDistribution m_distribution { OsStackViewDistribution::Fill };
    OsStackViewAlignment m_alignment { OsStackViewAlignment::Fill };
    double m_spacing { 0 };
    std::map<OsView const*, double> m_customSpacing;
    bool m_marginsRelative { false };
    bool m_arrangementValid { false };
    std::vector<std::shared_ptr<OsLayoutConstraint>> m_arrangementConstraints;
    std::vector<std::shared_ptr<OsLayoutGuide>> m_spacers;
    // Whether each arranged view was hidden when the arrangement was built.
    std::map<OsView const*, bool> m_builtHidden;
};
