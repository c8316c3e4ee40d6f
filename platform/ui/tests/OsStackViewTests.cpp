#include "OsStackView.h"
#include "OsTestScreen.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsStackViewTestsDetail {
class StackSized : public OsView {
public:
    static std::shared_ptr<StackSized> create(OsSize size)
    {
        auto view = std::shared_ptr<StackSized>(new StackSized);
        view->size = size;
        return view;
    }
    OsSize intrinsicContentSize() const override { return size; }
    void setSize(OsSize s)
    {
        size = s;
        invalidateIntrinsicContentSize();
    }
    OsSize size;

private:
    StackSized() : OsView(OsRectZero) { }
};

struct StackFixture {
    std::shared_ptr<OsView> root = OsView::create({ 0, 0, 1000, 1000 });
    std::shared_ptr<OsStackView> stack;
    std::vector<std::shared_ptr<StackSized>> views;

    explicit StackFixture(std::vector<OsSize> sizes, OsRect frame = { 0, 0, 300, 100 })
    {
        std::vector<std::shared_ptr<OsView>> arranged;
        for (auto size : sizes) {
            views.push_back(StackSized::create(size));
            arranged.push_back(views.back());
        }
        stack = OsStackView::create(arranged);
        stack->setFrame(frame);
        root->addSubview(stack);
    }
    std::vector<OsRect> frames()
    {
        root->layoutIfNeeded();
        std::vector<OsRect> out;
        for (auto& v : views)
            out.push_back(v->frame());
        return out;
    }
};
} // namespace OsStackViewTestsDetail

using namespace OsStackViewTestsDetail;

TEST(OsStackView, DistributionAndAlignmentPlaceTheArrangedViews)
{
    using D = OsStackViewDistribution;
    using A = OsStackViewAlignment;
    struct Case {
        char const* name;
        OsLayoutConstraintAxis axis;
        D distribution;
        A alignment;
        double spacing;
        std::vector<OsRect> expected;
    };
    // Three views of 40x20, 60x30 and 100x40 in a 300x100 stack.
    Case const cases[] = {
        { "fill equally, fill", OsLayoutConstraintAxis::Horizontal, D::FillEqually, A::Fill, 15,
            { { 0, 0, 90, 100 }, { 105, 0, 90, 100 }, { 210, 0, 90, 100 } } },
        { "fill proportionally, top", OsLayoutConstraintAxis::Horizontal, D::FillProportionally, A::Top, 20,
            { { 0, 0, 52, 20 }, { 72, 0, 78, 30 }, { 170, 0, 130, 40 } } },
        { "equal spacing, centre", OsLayoutConstraintAxis::Horizontal, D::EqualSpacing, A::Center, 0,
            { { 0, 40, 40, 20 }, { 90, 35, 60, 30 }, { 200, 30, 100, 40 } } },
        { "equal centering, bottom", OsLayoutConstraintAxis::Horizontal, D::EqualCentering, A::Bottom, 0,
            { { 0, 80, 40, 20 }, { 105, 70, 60, 30 }, { 200, 60, 100, 40 } } },
        { "vertical, fill equally, trailing", OsLayoutConstraintAxis::Vertical, D::FillEqually, A::Trailing, 5,
            { { 260, 0, 40, 30 }, { 240, 35, 60, 30 }, { 200, 70, 100, 30 } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        StackFixture f({ { 40, 20 }, { 60, 30 }, { 100, 40 } });
        f.stack->setAxis(c.axis);
        f.stack->setDistribution(c.distribution);
        f.stack->setAlignment(c.alignment);
        f.stack->setSpacing(c.spacing);
        EXPECT_EQ(f.frames(), c.expected);
    }
}

TEST(OsStackView, HiddenViewsCollapseAndComeBack)
{
    StackFixture f({ { 40, 20 }, { 60, 30 }, { 100, 40 } });
    f.stack->setSpacing(10);
    f.stack->setDistribution(OsStackViewDistribution::FillEqually);
    f.views[1]->setHidden(true);
    auto frames = f.frames();
    EXPECT_EQ(frames[0], OsRect(0, 0, 145, 100));
    EXPECT_EQ(frames[2], OsRect(155, 0, 145, 100));
    EXPECT_EQ(frames[1].width(), 0);
    f.views[1]->setHidden(false);
    frames = f.frames();
    EXPECT_NEAR(frames[1].minX(), 280.0 / 3 + 10, 1e-6);
    EXPECT_NEAR(frames[1].width(), 280.0 / 3, 1e-6);
    EXPECT_EQ(frames[2].maxX(), 300);

    // Removing an arranged view from the stack's subviews leaves the
    // arrangement too; custom spacing after a view replaces the spacing.
    f.views[1]->removeFromSuperview();
    EXPECT_EQ(f.stack->arrangedSubviews().size(), 2u);
    f.stack->setCustomSpacing(50, f.views[0]);
    EXPECT_EQ(f.frames()[2], OsRect(175, 0, 125, 100));
}

TEST(OsStackView, AnUnconstrainedStackWrapsItsViewsWithinMargins)
{
    auto root = OsView::create({ 0, 0, 800, 600 });
    auto a = StackSized::create({ 50, 20 });
    auto b = StackSized::create({ 70, 44 });
    auto stack = OsStackView::create({ a, b });
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->setAlignment(OsStackViewAlignment::Center);
    stack->setSpacing(OsStackViewSpacingUseSystem);
    stack->setLayoutMargins({ 4, 6, 4, 6 });
    stack->setLayoutMarginsRelativeArrangement(true);
    root->addSubview(stack);
    OsLayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
        stack->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(stack->frame(), OsRect(10, 10, 6 + 50 + 8 + 70 + 6, 4 + 44 + 4));
    EXPECT_EQ(a->frame(), OsRect(6, 16, 50, 20));
    EXPECT_EQ(b->frame(), OsRect(64, 4, 70, 44));
    // An intrinsic size change re-lays the stack out.
    a->setSize({ 80, 20 });
    root->layoutIfNeeded();
    EXPECT_EQ(stack->frame().width(), 6 + 80 + 8 + 70 + 6);
    EXPECT_EQ(b->frame().minX(), 94);
}
