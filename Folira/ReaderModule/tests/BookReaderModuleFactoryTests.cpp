#include "BookReaderModuleFactory.h"

#include "AssetEngineLibraryMgr.h"
#include "BookActionMediator.h"
#include "BookPaginationEntity.h"
#include "BookReaderActionTarget.h"
#include "BookReaderCloseGestures.h"
#include "BookReaderLayoutController.h"
#include "BookReaderProgressReporter.h"
#include "BookReaderRouter.h"
#include "BookReaderStateManager.h"
#include "ChapterEntity.h"
#include "CurrentLocationController.h"
#include "EndOfBookExperienceController.h"
#include "HXProgressKitController.h"
#include "OrientationLockHintController.h"
#include "PageCurlViewController.h"
#include "PageMovementController.h"
#include "REActionMenuState.h"
#include "ScrubberStatePublisher.h"
#include "SearchModuleFactory.h"
#include "BuyButtonModule.h"
#include "EpubBookParserWrapper.h"
#include "ExpandedContentModuleFactory.h"
#include "OsPanGestureRecognizer.h"
#include "OsEventDriver.h"
#include "OsImage.h"
#include "OsManagedObjectContext.h"
#include "PLAnnotationProvider.h"
#include "PLBookInfo.h"
#include "REBookProvider.h"
#include "SampleHeaderModule.h"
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
#include "../../ReaderShell/tests/ReaderShellTestPresenter.h"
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

// A three-chapter book in the device folder, as the library keeps it, with
// a figure.
REBookDescription writeBook()
{
    OsTestEpubBuilder builder;
    auto figure = OsImage::imageWithBitmap(OsBitmap::make(40, 30)).pngData();
    EXPECT_TRUE(figure);
    if (figure)
        builder.addItem("figure", "figure.png", "image/png", std::string(figure->begin(), figure->end()));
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

// A reader module built for the fixture book, as the plug-in's host builds it.
struct BuiltReader {
    REBookDescription book { writeBook() };
    std::shared_ptr<OsViewController> root { OsViewController::create() };
    std::shared_ptr<REBookReaderHostLayoutController> hostLayout;
    std::shared_ptr<REBookReaderModuleHost> host;
    std::shared_ptr<BookReaderContainerViewController> container;
    std::shared_ptr<ReaderShellTestShellDelegate> shell { std::make_shared<ReaderShellTestShellDelegate>() };

    BuiltReader()
    {
        root->view()->setFrame({ 0, 0, 1180, 820 });
        hostLayout = REBookReaderHostLayoutController::initWithViewController(root);
        host = REBookReaderModuleHost::create(hostLayout, book, BookReaderModuleFactory::moduleFactory());
        container = std::dynamic_pointer_cast<BookReaderContainerViewController>(BookReaderModuleFactory::moduleFactory()(*host));
        if (container) {
            container->setAssetViewControllerDelegate(shell);
            (void)container->view();
        }
    }
    BookReaderContainerViewController::Module const& module() const { return container->module(); }
    bool paginated() const
    {
        return OsTestRunMainLoopUntil([&] { return module().paginationService->isPaginationComplete(); }, 60);
    }
};

// A shell with a store: it answers a sample's offer and sells the book.
class StoreShell : public ReaderShellTestShellDelegate {
public:
    std::shared_ptr<HXMutableFutureValue<PLUserPublishingProductProfile>> offer { HXMutableFutureValue<PLUserPublishingProductProfile>::create() };
    int buyRequests { 0 };
    std::shared_ptr<HXMutableFutureValue<PLUserPublishingProductProfile>> assetViewControllerProductProfile(PLAssetViewController&) override
    {
        return offer;
    }
    void assetViewControllerRequestToBuy(PLAssetViewController&, std::function<void(bool)> completion) override
    {
        ++buyRequests;
        completion(true);
    }
};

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

TEST(BookReaderModuleFactory, WiresTheMenusSearchSettingsAndCommandsOfTheReader)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    BuiltReader reader;
    ASSERT_TRUE(reader.container);
    auto const& module = reader.module();
    auto presenter = module.navigationHandler;
    ASSERT_TRUE(presenter);

    // The router opens the reading settings and the in-book search; a full
    // book has no sample header and hosts no buy button.
    auto router = presenter->router();
    ASSERT_TRUE(router);
    EXPECT_TRUE(router->readingSettingsModule());
    ASSERT_TRUE(router->searchModule());
    EXPECT_TRUE(router->searchModule()->presenter() && router->searchModule()->viewModel());
    EXPECT_FALSE(router->sampleHeaderModule());
    EXPECT_FALSE(module.buyButtonHost);
    EXPECT_EQ(router->bookAssetPresenter().get(), static_cast<BookAssetPresenter*>(reader.container.get()));
    reader.container->assetViewControllerWillOpen(true);
    EXPECT_FALSE(reader.container->buyButtonPresenter()) << "no buy button without a place to show it";

    // The action menu: its actions reach the presenter while it is open, its
    // scrubbing and orientation lock go through the mediator, and the state
    // manager follows the mediator.
    auto model = module.viewModel;
    auto menu = model->actionMenuState();
    ASSERT_TRUE(menu && menu->dataSource() && menu->actionHandler() && menu->scrubberStatePublisher());
    EXPECT_EQ(model->actionMediator()->actionMenuState(), menu);
    EXPECT_EQ(menu->scrubHandler.lock().get(), static_cast<ScrubHandler*>(model->actionMediator().get()));
    EXPECT_EQ(menu->orientationLockHandler.lock().get(), static_cast<OrientationLockHandler*>(model->actionMediator().get()));
    EXPECT_TRUE(menu->closed().value());
    presenter->stateManager()->closeMenu();
    menu->transition(ActionMenuState::open());
    EXPECT_FALSE(menu->closed().value());
    menu->actionHandler()->showTableOfContents();
    ASSERT_TRUE(model->overlay.value());
    EXPECT_EQ(model->overlay.value(), BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc()));
    EXPECT_TRUE(menu->closed().value()) << "showing the contents closes the menu through the state manager";

    // The orientation-lock hint: its controller is the view model's and the
    // curl page is where its taps go.
    auto hint = std::dynamic_pointer_cast<OrientationLockHintController>(model->orientationLockHintController());
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->viewModel()->orientationLockHandler.lock().get(), static_cast<OrientationLockHandler*>(hint.get()));
    EXPECT_EQ(hint->viewModel()->tapActionViewListener.lock().get(), static_cast<TapActionViewListener*>(module.pageCurlViewController.get()));
    hint->viewModel()->toggleOrientationLock();
    EXPECT_TRUE(presenter->stateManager()->isOrientationLocked());
    EXPECT_EQ(reader.container->supportedInterfaceOrientations(), OsInterfaceOrientationMaskPortrait);
    hint->viewModel()->toggleOrientationLock();
    EXPECT_FALSE(presenter->stateManager()->isOrientationLocked());

    // Commands: the container offers the action target's key commands, and
    // routes the reader's actions to it.
    ASSERT_TRUE(module.actionTarget);
    auto commands = reader.container->keyCommands();
    EXPECT_TRUE(std::any_of(commands.begin(), commands.end(), [](auto const& command) { return command->action() == "folira_pageForward:"; }));
    EXPECT_EQ(reader.container->targetForActionWithSender("folira_showBookmarks:", nullptr), module.actionTarget);
    EXPECT_TRUE(reader.container->tryToPerformAction("folira_showBookmarks:", nullptr));
    EXPECT_EQ(model->overlay.value(), BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks)));
    reader.shell->hostedForSnapshot = true;
    EXPECT_TRUE(reader.container->keyCommands().empty()) << "a reader hosted for a snapshot takes no keys";
    reader.shell->hostedForSnapshot = false;

    // The container hosts the shell's snapshots and the end-of-book experience.
    auto snapshotHost = reader.hostLayout->bookSnapshotHost().lock();
    EXPECT_EQ(snapshotHost.get(), static_cast<BookSnapshotHosting*>(reader.container.get()));
    EXPECT_EQ(snapshotHost->snapshotHostAssetViewControllerDelegate(), reader.shell);
    if (HXAugmentedExperienceManager::endOfBookExperienceFeatureEnabled())
        EXPECT_TRUE(reader.container->endOfBookExperienceController());
}

TEST(BookReaderModuleFactory, TheReaderClosesByDragEscapeAndTheTestDriver)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    OsUserDefaults::standardUserDefaults()->removeObjectForKey(BookReaderCloseGestures::userDidFirstSwipeToCloseKey);
    BuiltReader reader;
    ASSERT_TRUE(reader.container);
    auto gestures = reader.container->closeGestures();
    ASSERT_TRUE(gestures);
    EXPECT_TRUE(gestures->panDismissGesture()->view()) << "the close recognisers are on the reader view";

    // A short drag springs back; a drag of 200 points closes.
    gestures->handleDrag(OsGestureRecognizerState::Changed, { 5, 120 });
    EXPECT_EQ(reader.shell->attempts, 1);
    EXPECT_TRUE(reader.module().layoutController->closeBookInteracting());
    gestures->handleDrag(OsGestureRecognizerState::Ended, { 5, 120 });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return reader.shell->cancels == 1; }, 5));
    EXPECT_TRUE(reader.shell->closes.empty());
    gestures->handleDrag(OsGestureRecognizerState::Changed, { 0, 200 });
    gestures->handleDrag(OsGestureRecognizerState::Ended, { 0, 200 });
    ASSERT_EQ(reader.shell->closes.size(), 1u);
    EXPECT_EQ(reader.shell->closes[0].reader, static_cast<PLAssetViewController*>(reader.container.get()));
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->boolForKey(BookReaderCloseGestures::userDidFirstSwipeToCloseKey));

    // Escape closes, except while the reading settings are up.
    reader.module().viewModel->overlay.set(BookReaderOverlay::readingSettings());
    EXPECT_FALSE(reader.container->accessibilityPerformEscape());
    EXPECT_EQ(reader.shell->closes.size(), 1u);
    reader.module().viewModel->overlay.set(std::nullopt);
    EXPECT_TRUE(reader.container->accessibilityPerformEscape());
    EXPECT_EQ(reader.shell->closes.size(), 2u);

    // The performance-test driver sees a reader and closes it without asking.
    EXPECT_TRUE(RETestDriver::isValidWithViewController(reader.container));
    EXPECT_EQ(RETestDriver::getBookControllerLayoutWithViewController(reader.container), std::optional<std::string>("paged"));
    EXPECT_FALSE(RETestDriver::performScrollTestWithViewController(reader.container, "scroll", 3, 10)) << "paged books do not scroll";
    EXPECT_TRUE(RETestDriver::closeBookWithViewController(reader.container));
    EXPECT_EQ(reader.shell->closes.size(), 3u);
}

TEST(BookReaderModuleFactory, TheReaderReportsItsChapterAndProgress)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    BuiltReader reader;
    ASSERT_TRUE(reader.container);
    auto const& module = reader.module();
    ASSERT_TRUE(reader.paginated());
    auto pages = module.paginationService->bookPaginationEntity();
    ASSERT_TRUE(pages);
    auto pageCount = pages->pageCount();
    ASSERT_GT(pageCount, 2);

    auto progressKit = HXProgressKitController::sharedController();
    auto before = progressKit->stateForBook("RIVER1").progressUpdates;
    reader.container->viewDidAppear(false);
    EXPECT_TRUE(reader.container->viewReady());
    EXPECT_EQ(progressKit->stateForBook("RIVER1").progressUpdates, before + 1) << "the first appearance reports";

    // The page shown is the book's first: its chapter is the active one and
    // no progress is made yet.
    auto entity = module.bookProviderService->bookEntity();
    ASSERT_FALSE(entity->chapters().empty());
    auto first = pages->locationForBookPageOffset(0);
    ASSERT_TRUE(first);
    module.currentLocationController->updateLocation(*first, std::nullopt, true);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return progressKit->stateForBook("RIVER1").progressUpdates > before + 1; }, 10));
    EXPECT_EQ(progressKit->stateForBook("RIVER1").activeChapterID, std::optional<std::string>(entity->chapters().front()->href()));
    EXPECT_EQ(module.interactor->readingProgress(), std::optional<double>(0.0));

    // On the third page the progress is the share of the book's pages before it.
    auto third = pages->locationForBookPageOffset(2);
    ASSERT_TRUE(third);
    module.currentLocationController->updateLocation(*third, std::nullopt, true);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return module.interactor->readingProgress().value_or(0) > 0; }, 10));
    EXPECT_NEAR(*module.interactor->readingProgress(), 2.0 / double(pageCount), 1e-6);

    // The book opening's contents map becomes the context tree.
    reader.container->buildContextTree({ { entity->chapters().front()->href(), "epubcfi(/6/2!/4)" } });
    auto tree = progressKit->stateForBook("RIVER1").contextTree;
    ASSERT_EQ(tree.size(), entity->chapters().size());
}

TEST(BookReaderModuleFactory, ASampleShowsItsHeaderWithTheBuyButton)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    auto book = writeBook();
    auto provider = BookReaderModuleFactory::bookProviderService(book);
    ASSERT_TRUE(provider) << provider.error().description();
    // The same book, as the store's sample of it.
    auto record = (*provider)->book();
    std::optional<OsResult<std::shared_ptr<BookEntity>>> entity;
    record->managedObjectContext()->performAndWait([&] {
        record->setValueForKey("sampleContent", true);
        entity = REBookProvider::bookEntity(*record);
    });
    ASSERT_TRUE(entity && *entity);
    ASSERT_TRUE((**entity)->sample());
    auto sample = std::make_shared<BookProviderService>(**entity, record, std::make_shared<EpubBookParserWrapper>());

    auto root = OsViewController::create();
    root->view()->setFrame({ 0, 0, 1180, 820 });
    auto host = REBookReaderModuleHost::create(REBookReaderHostLayoutController::initWithViewController(root), book,
        BookReaderModuleFactory::moduleFactory());
    auto container = BookReaderModuleFactory::makeModule(*host, sample);
    ASSERT_TRUE(container);
    auto const& module = container->module();
    auto header = std::dynamic_pointer_cast<SampleHeaderPresenter>(module.navigationHandler->router()->sampleHeaderModule());
    ASSERT_TRUE(header) << "a sample's router holds its header";
    EXPECT_EQ(std::dynamic_pointer_cast<SampleHeaderPresenter>(module.buyButtonHost), header);
    EXPECT_TRUE(module.layoutController->shouldShowSampleHeader());
    EXPECT_FALSE(container->endOfBookExperienceController()) << "samples take no part in the end-of-book experience";
    EXPECT_TRUE(header->viewModel()->buyButtonIsPlaceholder);

    // Opening asks the shell for the store's offer and hosts the buy button
    // in the header; the button shows the price once the offer arrives.
    auto shell = std::make_shared<StoreShell>();
    container->setAssetViewControllerDelegate(shell);
    container->assetViewControllerWillOpen(true);
    auto button = container->buyButtonPresenter();
    ASSERT_TRUE(button);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !header->viewModel()->buyButtonIsPlaceholder; }, 5));
    PLUserPublishingProductProfile offer;
    offer.storeID = "123";
    offer.priceString = "$4.99";
    offer.buyParameters = "buy=1";
    shell->offer->set(offer, std::nullopt);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return button->viewModel()->price.value().find("4.99") != std::string::npos; }, 5))
        << button->viewModel()->price.value();

    // The container is the button's store: a purchase goes to the shell.
    bool bought = false;
    container->buyBookWithCompletion([&](bool result) { bought = result; });
    EXPECT_EQ(shell->buyRequests, 1);
    EXPECT_TRUE(bought);
    container->setBuyButtonProgress(0.5);
    EXPECT_DOUBLE_EQ(button->viewModel()->downloadProgress.value(), 0.5);
}

TEST(BookReaderModuleFactory, ThePresenterAnswersThePagesRequests)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    BuiltReader reader;
    ASSERT_TRUE(reader.container);
    ASSERT_TRUE(reader.paginated());
    auto const& module = reader.module();
    auto presenter = module.navigationHandler;
    auto entity = module.bookProviderService->bookEntity();

    // A link to the contents opens them; a chapter moves the page; an href
    // the book does not have is an error.
    if (entity->hrefReferencesTableOfContents("nav.xhtml")) {
        EXPECT_TRUE(presenter->navigateToHref("nav.xhtml"));
        EXPECT_EQ(module.viewModel->overlay.value(), BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc()));
    }
    EXPECT_TRUE(presenter->navigateToHref("chapter2.xhtml"));
    EXPECT_FALSE(presenter->navigateToHref("missing.xhtml"));

    // A figure of the book opens on its own; anything outside the book does not.
    auto chapterURL = entity->urlForHref("chapter1.xhtml");
    ASSERT_TRUE(chapterURL);
    auto figureURL = OsURL::parse("figure.png", *chapterURL);
    ASSERT_TRUE(figureURL);
    presenter->showExpandedImage(figureURL->absoluteString(), std::string("Figure"), entity, OsRect { 10, 10, 40, 30 });
    ASSERT_TRUE(presenter->expandedContent());
    EXPECT_EQ(presenter->expandedContent()->title(), "Figure");
    EXPECT_EQ(presenter->expandedContentFrame(), (std::optional<OsRect>(OsRect { 10, 10, 40, 30 })));
    auto shown = presenter->expandedContent();
    auto escaping = OsURL::parse("../../../../../../../../etc/hostname", *chapterURL);
    ASSERT_TRUE(escaping);
    for (auto const& href : { escaping->absoluteString(), std::string("figure.png"), std::string("https://example.com/figure.png"),
             std::string("file:///etc/hostname"), chapterURL->absoluteString() + "-missing.png" }) {
        SCOPED_TRACE(href);
        EXPECT_FALSE(ExpandedContentModuleFactory::imageViewController(href, false, std::nullopt, *entity));
    }
    EXPECT_EQ(presenter->expandedContent(), shown);
    // A link followed inside the figure's viewer moves and closes it.
    presenter->navigateToURL(*OsURL::parse("folira://book/chapter1.xhtml"));
    EXPECT_FALSE(presenter->expandedContent());

    // The action menu hides its bookmark while the page animates its own.
    presenter->contentViewWillAddBookmark();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return module.viewModel->actionMenuState()->suppressBookmark.value(); }, 5));
    presenter->contentViewDidShowBookmarkAnimation();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !module.viewModel->actionMenuState()->suppressBookmark.value(); }, 5));

    // Online content: with no reader on screen to ask, the answer is no, once.
    int answers = 0;
    bool allowed = true;
    presenter->handleUserRequestForFrameToLoadExternalURL(*OsURL::parse("https://example.com/"), [&](bool answer) {
        ++answers;
        allowed = answer;
    });
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(allowed);
}

TEST(BookReaderModuleFactory, TheKeyboardReachesTheReaderInAWindow)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "needs a display";
    BuiltReader reader;
    ASSERT_TRUE(reader.container);
    auto window = OsWindow::create(OsRect(0, 0, 1180, 820));
    window->setRootViewController(reader.container);
    window->makeKeyAndVisible();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return reader.container->viewReady(); }, 5));
    EXPECT_EQ(window->firstResponder(), reader.container) << "the reader takes the keyboard when it appears";

    // Escape, as a person types it, and a command of the menu bar.
    OsEventDriver(window).pressKey(OsKey::forInput(OsKeyInputEscape));
    EXPECT_EQ(reader.shell->closes.size(), 1u);
    reader.module().viewModel->overlay.set(BookReaderOverlay::readingSettings());
    OsEventDriver(window).pressKey(OsKey::forInput(OsKeyInputEscape));
    EXPECT_EQ(reader.shell->closes.size(), 1u) << "Escape does nothing while the reading settings are open";
    EXPECT_TRUE(window->sendActionToChain("folira_showTableOfContents:", nullptr));
    EXPECT_EQ(reader.module().viewModel->overlay.value(), BookReaderOverlay::sheet(BookReaderOverlay::Sheet::toc()));
    window->setRootViewController(nullptr);
}
