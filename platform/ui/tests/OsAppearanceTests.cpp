#include "OsAppearance.h"
#include "OsNavigationController.h"
#include "OsStoreCodeRedemptionViewController.h"
#include "OsStoreGiftViewController.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace {
OsColor const appearanceRed = OsColor::colorWithRGBA(1, 0, 0);
OsColor const appearanceBlue = OsColor::colorWithRGBA(0, 0, 1);
OsColor const appearancePurple = OsColor::colorWithRGBA(0.5, 0, 0.5);

// Shows the controller in a window and answers its navigation bar's tint.
OsColor tintInWindow(std::shared_ptr<OsViewController> const& root, std::shared_ptr<OsNavigationController> const& navigation)
{
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    (void)navigation->view();
    return navigation->navigationBar()->tintColor();
}
}

TEST(OsAppearance, BarsTakeTheTintOfTheirContainersClassWhenTheyEnterAWindow)
{
    OsAppearance::removeAll();
    OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsNavigationBar, OsStoreGiftViewController>().setTintColor(appearanceRed);

    auto gift = OsStoreGiftViewController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(gift, gift), appearanceRed);
    // A bar elsewhere keeps the system tint.
    auto plain = OsNavigationController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(plain, plain), OsColor::tintColor());
    auto redeem = OsStoreCodeRedemptionViewController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(redeem, redeem), OsColor::tintColor());

    // A navigation controller shown inside the gift screen counts as inside it.
    auto inner = OsNavigationController::create(OsViewController::create());
    auto outer = OsStoreGiftViewController::create(OsViewController::create());
    outer->addChildViewController(inner);
    outer->view()->addSubview(inner->view());
    EXPECT_EQ(tintInWindow(outer, inner), appearanceRed);
}

TEST(OsAppearance, OwnValuesWinAndDeeperContainmentIsMoreSpecific)
{
    OsAppearance::removeAll();
    OsAppearance::appearance<OsNavigationBar>().setTintColor(appearanceBlue);
    OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsNavigationBar, OsStoreGiftViewController>().setTintColor(appearanceRed);
    EXPECT_EQ(OsAppearance::appearance<OsNavigationBar>().tintColor(), appearanceBlue);

    auto plain = OsNavigationController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(plain, plain), appearanceBlue);
    auto gift = OsStoreGiftViewController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(gift, gift), appearanceRed);

    // A tint the bar was given itself is kept.
    auto own = OsStoreGiftViewController::create(OsViewController::create());
    own->view();
    own->navigationBar()->setTintColor(OsColor::greenColor());
    EXPECT_EQ(tintInWindow(own, own), OsColor::greenColor());

    // Several containers: the first outermost, each next one inside it.
    OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsNavigationBar, OsStoreGiftViewController, OsStoreCodeRedemptionViewController>()
        .setTintColor(appearancePurple);
    auto redeem = OsStoreCodeRedemptionViewController::create(OsViewController::create());
    auto giftAround = OsStoreGiftViewController::create(OsViewController::create());
    giftAround->addChildViewController(redeem);
    giftAround->view()->addSubview(redeem->view());
    EXPECT_EQ(tintInWindow(giftAround, redeem), appearancePurple);
    auto lone = OsStoreCodeRedemptionViewController::create(OsViewController::create());
    EXPECT_EQ(tintInWindow(lone, lone), appearanceBlue);
}
