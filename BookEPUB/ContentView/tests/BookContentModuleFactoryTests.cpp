#include "BookContentModuleFactory.h"

#include "../../ContentPresenter/tests/ContentPresenterTestSupport.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentPresenter.h"
#include "BookContentRouter.h"

#include <gtest/gtest.h>

namespace BookContentModuleFactoryTestsDetail {
struct FactoryPagination : TPPagination {
    int starts { 0 };
    void startIfNeeded() override { ++starts; }
};

struct FactoryStage {
    std::shared_ptr<TPBookProvider> books = std::make_shared<TPBookProvider>();
    std::shared_ptr<FactoryPagination> pagination = std::make_shared<FactoryPagination>();
    std::shared_ptr<TPLocations> locations = std::make_shared<TPLocations>();
    std::shared_ptr<TPPageTurns> turns = std::make_shared<TPPageTurns>();
    std::shared_ptr<TPReadingSettings> settings = std::make_shared<TPReadingSettings>();
    std::shared_ptr<TPHost> host = std::make_shared<TPHost>();
    std::shared_ptr<ChromeStateController> chrome = ChromeStateController::create();

    BookContentModuleFactory::Services services(BookType kind)
    {
        BookEntity::Properties p;
        p.assetID = "factory";
        p.collectionType = kind;
        books->book = BookEntity::create(p);
        BookContentModuleFactory::Services s;
        s.currentLocationProvider = locations;
        s.currentLocationController = locations;
        s.pageTurnController = turns;
        s.bookProviderService = books;
        s.paginationService = pagination;
        s.contentLayoutProvider = tpLayout(600, 20);
        s.readingSettingsProvider = settings;
        s.bookModuleRouter = host;
        s.chromeStateController = chrome;
        return s;
    }
};
} // namespace BookContentModuleFactoryTestsDetail

using namespace BookContentModuleFactoryTestsDetail;

TEST(BookContentModuleFactory, AssemblesTheModuleForReflowableAndFixedLayoutBooks)
{
    for (auto kind : { BookType::reflowable, BookType::fixedLayout }) {
        SCOPED_TRACE(std::string(descriptionOf(kind)));
        FactoryStage stage;
        auto presenter = BookContentModuleFactory::instantiate(stage.services(kind));
        ASSERT_TRUE(presenter);
        auto layoutController = presenter->contentLayoutController();
        ASSERT_TRUE(layoutController);
        EXPECT_EQ(layoutController->contentLayoutProvider(), presenter->interactor()->contentLayoutProvider())
            << "the factory's layout provider is the interactor's first";
        auto interactor = std::dynamic_pointer_cast<BookContentInteractor>(presenter->interactor());
        ASSERT_TRUE(interactor);
        EXPECT_EQ(interactor->dataManager()->layoutController(), layoutController);
        EXPECT_EQ(interactor->externalLoadEventHandler(), std::dynamic_pointer_cast<ExternalContentLoadEventHandler>(presenter));
        EXPECT_EQ(presenter->router()->requestHandler(), stage.host);
        EXPECT_EQ(presenter->bookEntity(), stage.books->book);
        EXPECT_EQ(stage.pagination->starts, 1);
    }
}

TEST(BookContentModuleFactoryDeathTest, RefusesBooksTheEngineCannotShow)
{
    FactoryStage stage;
    EXPECT_DEATH(BookContentModuleFactory::instantiate(stage.services(BookType::pdf)), "");
}
