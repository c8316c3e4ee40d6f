#include "OsLabel.h"
#include "OsLayoutEngine.h"
#include "OsLinearSolver.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsLayoutTestsDetail {
class SizedView : public OsView {
public:
    static std::shared_ptr<SizedView> create(OsSize size)
    {
        auto view = std::shared_ptr<SizedView>(new SizedView);
        view->size = size;
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        return view;
    }
    OsSize intrinsicContentSize() const override { return size; }
    OsSize size;

private:
    SizedView() : OsView(OsRectZero) { }
};

std::shared_ptr<OsView> constrainedView()
{
    auto view = OsView::create();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
} // namespace OsLayoutTestsDetail

using namespace OsLayoutTestsDetail;

TEST(OsLayout, SolverMeetsRequiredConstraintsAndWeighsTheOthers)
{
    OsLinearSolver solver;
    auto x = solver.newVariable();
    auto y = solver.newVariable();
    using E = OsLinearSolver::Expression;
    using R = OsLinearSolver::Relation;
    // x + y == 100 (required), x >= 10 (required), x == 80 (weak), y == 50 (strong).
    ASSERT_TRUE(solver.addConstraint(E { { { x, 1 }, { y, 1 } }, -100 }, R::Equal, OsLinearSolver::required));
    ASSERT_TRUE(solver.addConstraint(E { { { x, 1 } }, -10 }, R::GreaterThanOrEqual, OsLinearSolver::required));
    auto weak = solver.addConstraint(E { { { x, 1 } }, -80 }, R::Equal, 1);
    auto strong = solver.addConstraint(E { { { y, 1 } }, -50 }, R::Equal, 1000);
    EXPECT_DOUBLE_EQ(solver.valueOf(x), 50);
    EXPECT_DOUBLE_EQ(solver.valueOf(y), 50);
    // y == 95 would put x under its floor: the floor holds.
    ASSERT_TRUE(solver.setConstant(*strong, -95));
    EXPECT_DOUBLE_EQ(solver.valueOf(x), 10);
    EXPECT_DOUBLE_EQ(solver.valueOf(y), 90);
    solver.removeConstraint(*strong);
    EXPECT_DOUBLE_EQ(solver.valueOf(x), 80);
    // A contradicting required constraint is refused and changes nothing.
    EXPECT_FALSE(solver.addConstraint(E { { { x, 1 } }, -5 }, R::LessThanOrEqual, OsLinearSolver::required));
    EXPECT_DOUBLE_EQ(solver.valueOf(x), 80);
    // A required constant that cannot be met is refused, the old one kept.
    auto floor = solver.addConstraint(E { { { y, 1 } }, -10 }, R::GreaterThanOrEqual, OsLinearSolver::required);
    ASSERT_TRUE(floor);
    EXPECT_FALSE(solver.setConstant(*floor, -200));
    EXPECT_DOUBLE_EQ(solver.valueOf(x) + solver.valueOf(y), 100);
    EXPECT_GE(solver.valueOf(y), 10 - 1e-9);
    (void)weak;
}

TEST(OsLayout, TwoColumnsFollowTheWindowSize)
{
    struct Case {
        OsSize window;
        OsRect left, right;
    };
    Case const cases[] = {
        { { 400, 300 }, OsRect(20, 20, 175, 260), OsRect(205, 20, 175, 260) },
        { { 1000, 600 }, OsRect(20, 20, 475, 560), OsRect(505, 20, 475, 560) },
    };
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    auto controller = OsViewController::create();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto root = controller->view();
    auto left = constrainedView();
    auto right = constrainedView();
    root->addSubview(left);
    root->addSubview(right);
    OsLayoutConstraint::activateConstraints({
        left->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 20),
        right->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -20),
        right->leadingAnchor().constraintEqualToAnchor(left->trailingAnchor(), 10),
        left->widthAnchor().constraintEqualToAnchor(right->widthAnchor()),
        left->topAnchor().constraintEqualToAnchor(root->topAnchor(), 20),
        left->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), -20),
        right->topAnchor().constraintEqualToAnchor(left->topAnchor()),
        right->heightAnchor().constraintEqualToAnchor(left->heightAnchor()),
    });
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        window->setFrame(OsRect({ 0, 0 }, c.window));
        window->layoutIfNeeded();
        EXPECT_EQ(left->frame(), c.left);
        EXPECT_EQ(right->frame(), c.right);
    }
    // Right to left: leading is the right edge.
    window->setRightToLeft(true);
    auto all = root->constraints();
    OsLayoutConstraint::deactivateConstraints(all);
    OsLayoutConstraint::activateConstraints(all);
    window->layoutIfNeeded();
    EXPECT_EQ(left->frame(), OsRect(505, 20, 475, 560));
    EXPECT_EQ(right->frame(), OsRect(20, 20, 475, 560));
}

TEST(OsLayout, UnsatisfiableConstraintIsLoggedAndLayoutGoesOn)
{
    auto root = OsView::create(OsRect(0, 0, 300, 300));
    auto box = constrainedView();
    root->addSubview(box);
    auto width100 = box->widthAnchor().constraintEqualToConstant(100);
    auto width200 = box->widthAnchor().constraintEqualToConstant(200);
    width200->setIdentifier("too-wide");
    OsLayoutConstraint::activateConstraints({
        box->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
        box->topAnchor().constraintEqualToAnchor(root->topAnchor(), 10),
        box->heightAnchor().constraintEqualToConstant(50),
        width100,
    });
    OsLogStore::clear();
    width200->setActive(true);
    root->layoutIfNeeded();
    auto logged = OsLogStore::find("Unable to simultaneously satisfy constraints");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].message.find("'too-wide'"), std::string::npos) << logged[0].message;
    EXPECT_EQ(box->frame(), OsRect(10, 10, 100, 50));
    // Once the conflict is gone the broken constraint can take hold.
    width100->setActive(false);
    width200->setConstant(220);
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), OsRect(10, 10, 220, 50));
}

TEST(OsLayout, IntrinsicSizesHugAndResistByPriority)
{
    auto root = OsView::create(OsRect(0, 0, 300, 100));
    auto a = SizedView::create({ 100, 20 });
    auto b = SizedView::create({ 100, 20 });
    root->addSubview(a);
    root->addSubview(b);
    auto trailing = b->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor());
    OsLayoutConstraint::activateConstraints({
        a->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        b->leadingAnchor().constraintEqualToAnchor(a->trailingAnchor()),
        trailing,
        a->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        b->topAnchor().constraintEqualToAnchor(root->topAnchor()),
    });
    // Extra room goes to the view that hugs less.
    a->setContentHuggingPriorityForAxis(251, OsLayoutConstraintAxis::Horizontal);
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame(), OsRect(0, 0, 100, 20));
    EXPECT_EQ(b->frame(), OsRect(100, 0, 200, 20));
    // Too little room: the view that resists less gives way.
    root->setFrame(OsRect(0, 0, 150, 100));
    b->setContentCompressionResistancePriorityForAxis(749, OsLayoutConstraintAxis::Horizontal);
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().size.width, 100);
    EXPECT_EQ(b->frame().size.width, 50);
    // A new intrinsic size takes effect once invalidated.
    a->size = { 40, 20 };
    a->invalidateIntrinsicContentSize();
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame().size.width, 40);
    EXPECT_EQ(b->frame(), OsRect(40, 0, 110, 20));
    EXPECT_EQ(a->systemLayoutSizeFittingSize({ 0, 0 }), (OsSize { 40, 20 }));
}

TEST(OsLayout, GuidesFollowMarginsAndTheSafeArea)
{
    auto window = OsWindow::create(OsRect(0, 0, 1000, 500));
    window->setSafeAreaInsetsForWindow({ 20, 0, 30, 0 });
    auto root = OsView::create(OsRect(0, 0, 1000, 500));
    window->addSubview(root);
    root->setLayoutMargins({ 8, 16, 8, 16 });
    auto content = constrainedView();
    auto banner = constrainedView();
    root->addSubview(content);
    root->addSubview(banner);
    auto readable = root->readableContentGuide();
    auto safe = root->safeAreaLayoutGuide();
    OsLayoutConstraint::activateConstraints({
        content->leadingAnchor().constraintEqualToAnchor(readable->leadingAnchor()),
        content->trailingAnchor().constraintEqualToAnchor(readable->trailingAnchor()),
        content->topAnchor().constraintEqualToAnchor(safe->topAnchor()),
        content->bottomAnchor().constraintEqualToAnchor(safe->bottomAnchor()),
        banner->leadingAnchor().constraintEqualToAnchor(root->layoutMarginsGuide()->leadingAnchor()),
        banner->trailingAnchor().constraintEqualToAnchor(root->layoutMarginsGuide()->trailingAnchor()),
        banner->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        banner->heightAnchor().constraintEqualToConstant(10),
    });
    window->layoutIfNeeded();
    EXPECT_EQ(content->frame(), OsRect(164, 20, 672, 450));
    EXPECT_EQ(banner->frame(), OsRect(16, 0, 968, 10));
    root->setLayoutMargins({ 8, 40, 8, 40 });
    window->layoutIfNeeded();
    EXPECT_EQ(banner->frame(), OsRect(40, 0, 920, 10));
}
