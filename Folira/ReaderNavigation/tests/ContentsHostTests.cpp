#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookProviderService.h"
#include "Paginating.h"
#include "BookNavigationHeaderView.h"
#include "BookReaderContainerViewController.h"
#include "BookReaderInteractor.h"
#include "BookReaderModuleFactory.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "CurrentLocationProvider.h"
#include "DocumentEntityType.h"
#include "OsDeclHostingController.h"
#include "OsRenderer.h"
#include "OsTestEpubBuilder.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsWebView.h"
#include "OsWindow.h"
#include "QXJTheme.h"
#include "RDPageLocation.h"
#include "RDTOCContentViewController.h"
#include "REBookReaderHostLayoutController.h"
#include "REBookReaderModuleHost.h"
#include "TOCLegacyView.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace ContentsHostTestsDetail {

std::string longChapter(std::string const& title)
{
    std::string body;
    for (int i = 0; i < 24; ++i)
        body += "<p>The river ran past the old mill where lanterns swung in the evening wind, and children counted boats drifting "
                "slowly toward the sea under a sky of copper and ash.</p>";
    return OsTestEpubBuilder::chapter(title, body);
}

REBookDescription writeContentsBook()
{
    OsTestEpubBuilder builder;
    for (int i = 1; i <= 3; ++i) {
        auto n = std::to_string(i);
        builder.addItem("chapter" + n, "chapter" + n + ".xhtml", "application/xhtml+xml", longChapter("Chapter " + n));
    }
    auto folder = OsTestDeviceFolder() / "Documents" / "Books" / "mill.epub";
    std::filesystem::create_directories(folder.parent_path());
    EXPECT_TRUE(builder.writeFolder(folder));
    REBookDescription book;
    book.assetID = "MILL1";
    book.title = "The Lantern Mill";
    book.bookPath = folder.string();
    return book;
}

std::shared_ptr<RDTOCViewController> findContents(OsViewController& controller)
{
    if (auto toc = std::dynamic_pointer_cast<RDTOCViewController>(controller.sharedAs<OsViewController>()))
        return toc;
    for (auto const& child : controller.childViewControllers()) {
        if (auto found = findContents(*child))
            return found;
    }
    return nullptr;
}

} // namespace ContentsHostTestsDetail

using namespace ContentsHostTestsDetail;

TEST(TOCLegacyView, ControllerFollowsListTypeAndColourScheme)
{
    TOCLegacyView view;
    view.contentType = TOCLegacyView::ContentType::bookmarks();
    auto coordinator = TOCLegacyView::Coordinator::create(view);
    auto controller = TOCLegacyView::makeController(view, coordinator, OsDeclLayoutDirection::RightToLeft, OsDeclColorScheme::Light);
    ASSERT_TRUE(std::dynamic_pointer_cast<RDTOCContentViewController>(controller));
    EXPECT_EQ(controller->tocContentType(), 1);
    EXPECT_EQ(controller->layoutDirection(), 1);
    EXPECT_EQ(controller->contentInsets(), (OsEdgeInsets { 0, 24, 0, 24 }));
    EXPECT_EQ(controller->directoryDelegate(), coordinator);
    EXPECT_EQ(controller->theme()->identifier(), kQXJThemeIdentifierWhitePageTheme);

    controller->annotations();
    EXPECT_TRUE(controller->hasFetchedResults());
    view.contentType = TOCLegacyView::ContentType::notes();
    auto before = controller->redrawCount();
    TOCLegacyView::updateController(*controller, view, OsDeclColorScheme::Light);
    EXPECT_EQ(controller->tocContentType(), 2) << "bookmarks to notes";
    EXPECT_FALSE(controller->hasFetchedResults()) << "the fetched list is dropped";
    EXPECT_GT(controller->redrawCount(), before) << "and reloaded";

    TOCLegacyView contents;
    contents.contentType = TOCLegacyView::ContentType::tableOfContents(nullptr);
    auto list = TOCLegacyView::makeController(contents, TOCLegacyView::Coordinator::create(contents), OsDeclLayoutDirection::LeftToRight,
        OsDeclColorScheme::Light);
    ASSERT_TRUE(std::dynamic_pointer_cast<RDTOCContentViewController>(list)) << "no vertical contents: never the web-drawn page";
    before = list->redrawCount();
    TOCLegacyView::updateController(*list, contents, OsDeclColorScheme::Light);
    EXPECT_EQ(list->redrawCount(), before) << "the contents list with an unchanged theme does nothing";
    TOCLegacyView::updateController(*list, contents, OsDeclColorScheme::Dark);
    EXPECT_EQ(list->theme()->identifier(), kQXJThemeIdentifierNightPageTheme);
    EXPECT_GT(list->redrawCount(), before);
}

TEST(TOCLegacyView, ChoosingAChapterMovesTheReaderAndClosesTheSheet)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    auto book = writeContentsBook();
    auto root = OsViewController::create();
    root->view()->setFrame({ 0, 0, 1180, 820 });
    auto host = REBookReaderModuleHost::create(REBookReaderHostLayoutController::initWithViewController(root), book,
        BookReaderModuleFactory::moduleFactory());
    auto container = std::dynamic_pointer_cast<BookReaderContainerViewController>(BookReaderModuleFactory::moduleFactory()(*host));
    ASSERT_TRUE(container);
    auto const& module = container->module();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return module.paginationService->isPaginationComplete(); }, 60)) << "the book is paginated";
    auto entity = module.bookProviderService->bookEntity();
    auto second = entity->documentFor("chapter2.xhtml");
    if (!second)
        second = entity->documentFor("OEBPS/chapter2.xhtml");
    ASSERT_TRUE(second);

    module.viewModel->overlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc());
    TOCLegacyView view;
    view.presenter = module.navigationHandler;
    view.viewModel = module.viewModel;
    view.contentType = TOCLegacyView::ContentType::tableOfContents(nullptr);
    auto style = ChromeStyle::create();
    auto labels = std::make_shared<std::string>("1 of " + std::to_string(module.paginationService->bookPaginationEntity()->pageCount()));
    BookNavigationHeaderView header(module.navigationHandler, module.viewModel, [labels] { return *labels; }, [labels] { return "Page " + *labels; }, true);
    auto screen = OsDeclVStack({ OsDeclView(std::make_shared<BookNavigationHeaderView const>(header)).padding(OsDeclEdgeTop, 20),
                                   OsDeclView(std::make_shared<TOCLegacyView const>(view)).frame({ .maxWidth = INFINITY, .maxHeight = INFINITY }) })
                      .background(OsColor::whiteColor())
                      .environmentObject(style);
    auto sheet = OsDeclHostingController::create(screen);
    auto window = OsWindow::create(OsRect(0, 0, 600, 700));
    window->setRootViewController(sheet);
    window->makeKeyAndVisible();
    sheet->view()->layoutIfNeeded();
    auto contents = findContents(*sheet);
    ASSERT_TRUE(contents) << "the contents controller is hosted";
    ASSERT_EQ(contents->chapters().size(), 3u);
    EXPECT_EQ(contents->chapters()[1].title, "Chapter 2");
    auto delegate = contents->directoryDelegate();
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->tocViewControllerPageTitleForChapter(*contents, contents->chapters()[0]), "1");
    EXPECT_GT(delegate->tocViewControllerPageNumberForChapter(*contents, contents->chapters()[1]), 1);
    EXPECT_EQ(delegate->tocViewControllerPageNumberForChapter(*contents, std::nullopt), 0);
    auto pageOne = contents->directoryContentDelegate()->directoryContentLocationForPageNumber(*contents, 1);
    ASSERT_TRUE(pageOne);
    auto pageOneLocation = std::dynamic_pointer_cast<RDPageLocation>(pageOne);
    ASSERT_TRUE(pageOneLocation);
    EXPECT_EQ(pageOneLocation->pageOffset(), 0u);
    EXPECT_LT(pageOne->ordinal(), second->ordinal()) << "page 1 lies in the first chapter";
    EXPECT_FALSE(contents->directoryContentDelegate()->directoryContentLocationForPageNumber(*contents, 100000));
    EXPECT_EQ(delegate->tocViewControllerCurrentLocation(*contents)->ordinal(),
        module.interactor->currentLocationProvider()->currentLocation().documentOrdinal());

    sheet->view()->layoutIfNeeded();
    auto image = OsRenderer::imageOfView(*sheet->view(), std::nullopt, 1);
    if (auto folder = std::getenv("FOLIRA_PICTURES"))
        (void)image.writePNGToFile(std::string(folder) + "/contents-sheet.png");
    EXPECT_TRUE(OsTestRegionHasText(image, { 100, 20, 400, 80 })) << "the header shows the title";

    contents->selectChapter(1);
    EXPECT_TRUE(module.viewModel->overlay.value().has_value()) << "the move waits 0.2 s";
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] {
        return module.interactor->currentLocationProvider()->currentLocation().documentOrdinal() == second->ordinal();
    }, 10)) << "the reader moved to chapter 2";
    EXPECT_FALSE(module.viewModel->overlay.value().has_value()) << "the sheet closed";

    // A chapter entry pointing outside the book is refused and keeps the sheet open.
    module.viewModel->overlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc());
    TOCLegacyView::Coordinator::moveToChapter(view, "../../etc/passwd");
    EXPECT_TRUE(module.viewModel->overlay.value().has_value());
    EXPECT_EQ(module.interactor->currentLocationProvider()->currentLocation().documentOrdinal(), second->ordinal());
}
