#include "BookReaderPurchaseHandler.h"
#include "BookReaderRouter.h"
#include "BookReaderSnapshotHandler.h"
#include "EndOfBookExperienceController.h"
#include "InfoBarModule.h"
#include "OsTestSupport.h"
#include "ReaderShellTestPresenter.h"

#include <gtest/gtest.h>

namespace BookReaderRouterTestsDetail {
struct RouterFixture {
    std::shared_ptr<ReaderShellTestPresenter> presenter { ReaderShellTestPresenter::create() };
    std::shared_ptr<ReaderShellTestShellDelegate> shell { std::make_shared<ReaderShellTestShellDelegate>() };
    std::shared_ptr<BookReaderRouter> router { BookReaderRouter::create(nullptr, nullptr, nullptr, nullptr) };

    RouterFixture()
    {
        presenter->setAssetViewControllerDelegate(shell);
        router->setBookAssetPresenter(presenter);
    }
    std::shared_ptr<HXAugmentedExperienceManager> attachEndOfBook()
    {
        presenter->endOfBook = EndOfBookExperienceController::create(presenter, presenter, nullptr, nullptr, nullptr,
            OsPublisher<bool>().prepend(true), OsPublisher<bool>().prepend(false), OsPublisher<bool>().prepend(false));
        // Without a book record the controller installs no processor of its own.
        auto manager = HXAugmentedExperienceManager::create();
        presenter->setBookPositionProcessor(manager);
        return manager;
    }
};
}

TEST(BookReaderRouter, CloseRecordsTheMilestoneThenAsksTheShellToClose)
{
    using namespace BookReaderRouterTestsDetail;
    RouterFixture f;
    auto manager = f.attachEndOfBook();
    f.router->closeBook();
    EXPECT_EQ(manager->milestones(), std::vector<int64_t> { EndOfBookExperienceController::BookClosing });
    ASSERT_EQ(f.shell->closes.size(), 1u);
    EXPECT_EQ(f.shell->closes[0].reader, static_cast<PLAssetViewController*>(f.presenter.get()));
    EXPECT_TRUE(f.shell->closes[0].animated);
    EXPECT_FALSE(f.shell->closes[0].finishedConsuming);
    EXPECT_FALSE(f.shell->closes[0].hasError);
}

TEST(BookReaderRouter, CloseWithoutEndOfBookOrShellOrPresenter)
{
    using namespace BookReaderRouterTestsDetail;
    {
        SCOPED_TRACE("no end-of-book controller: the close is still asked for");
        RouterFixture f;
        f.router->closeBook();
        EXPECT_EQ(f.shell->closes.size(), 1u);
    }
    {
        SCOPED_TRACE("the shell is gone: the milestone is still recorded");
        RouterFixture f;
        auto manager = f.attachEndOfBook();
        f.shell.reset();
        f.router->closeBook();
        EXPECT_EQ(manager->milestones().size(), 1u);
    }
    {
        SCOPED_TRACE("the container is being torn down: nothing at all");
        RouterFixture f;
        auto manager = f.attachEndOfBook();
        auto endOfBook = f.presenter->endOfBook;
        f.presenter.reset();
        f.router->closeBook();
        EXPECT_TRUE(manager->milestones().empty());
        EXPECT_TRUE(f.shell->closes.empty());
    }
}

TEST(BookReaderRouter, HoldsItsModulesAndOnlyWeakLinksBack)
{
    auto layoutPresenter = InfoBarModuleFactory::makeInfoBarModule(nullptr);
    auto router = BookReaderRouter::create(layoutPresenter, nullptr, nullptr, nullptr);
    EXPECT_EQ(router->infoBarPresenter(), layoutPresenter);
    EXPECT_FALSE(router->sampleHeaderModule());
    EXPECT_FALSE(router->bookAssetPresenter());
    EXPECT_FALSE(router->presentingViewController());
    EXPECT_EQ(router->className(), "Folira.BookReaderRouter");
}

TEST(BookReaderHandlers, StartEmpty)
{
    BookReaderSnapshotHandler snapshots;
    EXPECT_FALSE(snapshots.isAssetSnapshotEnabled());
    EXPECT_FALSE(snapshots.delegate());
    BookReaderPurchaseHandler purchases;
    EXPECT_FALSE(purchases.delegate());
}
