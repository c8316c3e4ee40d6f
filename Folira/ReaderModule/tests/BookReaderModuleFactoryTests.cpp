#include "BookReaderModuleFactory.h"

#include "AssetEngineLibraryMgr.h"
#include "BEProtocolCacheItem.h"
#include "BookContentViewController.h"
#include "BookEntity.h"
#include "BookProviderService.h"
#include "BookReaderContainerViewController.h"
#include "BookReaderInteractor.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "CurrentLocationProvider.h"
#include "OsDeclHostingController.h"
#include "OsLog.h"
#include "OsTestEpubBuilder.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWebView.h"
#include "OsWindow.h"
#include "REBookReaderHostLayoutController.h"
#include "REBookReaderModuleHost.h"

#include <gtest/gtest.h>

namespace BookReaderModuleFactoryTestsDetail {

std::string longChapter(std::string const& title)
{
    std::string body;
    for (int i = 0; i < 30; ++i)
        body += "<p>The river ran past the old mill where lanterns swung in the evening wind, and children counted boats drifting "
                "slowly toward the sea under a sky of copper and ash.</p>";
    return OsTestEpubBuilder::chapter(title, body);
}

// A three-chapter book in the device folder, as the library keeps it.
REBookDescription writeBook()
{
    OsTestEpubBuilder builder;
    builder.addItem("chapter1", "chapter1.xhtml", "application/xhtml+xml", longChapter("Chapter 1"));
    builder.addItem("chapter2", "chapter2.xhtml", "application/xhtml+xml", longChapter("Chapter 2"));
    auto folder = OsTestDeviceFolder() / "Documents" / "Books" / "river.epub";
    std::filesystem::create_directories(folder.parent_path());
    EXPECT_TRUE(builder.writeFolder(folder));
    REBookDescription book;
    book.assetID = "RIVER1";
    book.title = "The River Mill";
    book.bookPath = folder.string();
    return book;
}

} // namespace BookReaderModuleFactoryTestsDetail

using namespace BookReaderModuleFactoryTestsDetail;

TEST(BookReaderModuleFactory, FirstThemeFollowsTheLegacyAppearance)
{
    struct Row {
        int64_t legacy;
        char const* expected;
    };
    for (auto const& row : std::vector<Row> { { 1, "theme5" }, { 2, "theme2" }, { 0, "theme1" }, { 3, "theme1" }, { -4, "theme1" } }) {
        SCOPED_TRACE(row.legacy);
        EXPECT_EQ(BookReaderModuleFactory::firstThemeIdentifier(row.legacy), row.expected);
    }
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setBool(true, BookReaderModuleFactory::useWebViewReusePoolKey);
    BookReaderModuleFactory::registerDefaults(defaults);
    BookReaderModuleFactory::registerDefaults(defaults);
    EXPECT_TRUE(defaults->boolForKey(BookReaderModuleFactory::useWebViewReusePoolKey));
    EXPECT_FALSE(defaults->boolForKey(BookReaderModuleFactory::chapterAnimationEnabledKey));
}

TEST(BookReaderModuleFactory, ABookWithoutAFolderHasNoProvider)
{
    REBookDescription book;
    book.assetID = "NOWHERE";
    EXPECT_FALSE(BookReaderModuleFactory::bookProviderService(book));
}

TEST(BookReaderModuleFactory, AssemblesAReaderModuleThatPaginatesTheBook)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    auto book = writeBook();
    auto provider = BookReaderModuleFactory::bookProviderService(book);
    ASSERT_TRUE(provider) << provider.error().description();
    auto entity = (*provider)->bookEntity();
    ASSERT_TRUE(entity);
    EXPECT_EQ(entity->assetID(), "RIVER1");
    ASSERT_TRUE(entity->protocolCacheItem());
    EXPECT_TRUE(entity->protocolCacheItem()->rootPath()) << "the book scheme can serve its files";

    auto root = OsViewController::create();
    root->view()->setFrame({ 0, 0, 1180, 820 });
    auto host = REBookReaderModuleHost::create(REBookReaderHostLayoutController::initWithViewController(root), book,
        BookReaderModuleFactory::moduleFactory());
    auto container = std::dynamic_pointer_cast<BookReaderContainerViewController>(BookReaderModuleFactory::moduleFactory()(*host));
    ASSERT_TRUE(container) << "the plug-in's hosts get the real reader";
    auto const& module = container->module();
    ASSERT_TRUE(module.interactor && module.viewModel && module.contentViewController && module.navigationHandler && module.paginationService);
    ASSERT_EVENTUALLY(module.navigationHandler->viewModel() == module.viewModel);
    EXPECT_EQ(module.viewModel->contentViewController(), module.contentViewController);
    EXPECT_EQ(module.interactor->currentLocationProvider()->currentLocation().documentOrdinal(), entity->firstDocumentOrdinal());
    EXPECT_EQ(container->assetViewControllerAssetID(), "RIVER1");
    EXPECT_EQ(container->assetViewControllerDisplayTitle(), entity->title());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return module.paginationService->isPaginationComplete(); }, 60)) << "the book is paginated";
    EXPECT_GT(module.paginationService->bookPaginationEntity()->pageCount(), 2);
}
