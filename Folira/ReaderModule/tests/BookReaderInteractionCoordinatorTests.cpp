#include "BookReaderInteractionCoordinator.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"

#include "../../ReaderShell/tests/ReaderShellTestPresenter.h"

#include <gtest/gtest.h>

TEST(BookReaderInteractionCoordinator, FollowsTheBookOpenInTheWindow)
{
    auto coordinator = BookReaderInteractionCoordinator::initWithWindow(nullptr);
    EXPECT_FALSE(coordinator->assetViewControllerTracker()->assetViewController());

    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    auto root = OsViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto reader = ReaderShellTestPresenter::create();
    root->addChildViewController(reader);
    root->view()->addSubview(reader->view());
    coordinator->setWindow(window);
    EXPECT_EQ(coordinator->assetViewControllerTracker()->assetViewController(), reader);
    EXPECT_EQ(coordinator->interactionManager()->responder(), reader);
    EXPECT_EQ(coordinator->interactionManager()->view(), reader->view());
    EXPECT_EQ(reader->view()->interactions().size(), 2u);
    // Without intents information: no entity, no theming.
    EXPECT_EQ(coordinator->interactionManager()->state(), BookReaderInteractionManager::State {});
}

TEST(BookReaderInteractionCoordinator, StateFromTheIntentsInformation)
{
    using State = BookReaderInteractionManager::State;
    EXPECT_EQ(BookReaderInteractionCoordinator::stateFromInfo(std::nullopt), State {});
    EXPECT_EQ(BookReaderInteractionCoordinator::stateFromInfo(HXIntaroAssetViewControllerInfo("", "Title", "", true)), (State { std::nullopt, true }));
    EXPECT_EQ(BookReaderInteractionCoordinator::stateFromInfo(HXIntaroAssetViewControllerInfo("BOOK", "Title", "", false)),
        (State { BookAppEntity { "BOOK", "Title", std::nullopt }, false }));
    EXPECT_EQ(BookReaderInteractionCoordinator::turnPageIntentTitle(), "Turn Page");
}
