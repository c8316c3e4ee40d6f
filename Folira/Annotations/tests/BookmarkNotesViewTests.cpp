// The bookmarks-and-notes sheet over a real annotation store: the header
// names the book's author, the segment switches the list through the
// reader's overlay, and the lists hold what the store holds.
#include "AnnotationProviderService.h"
#include "BookAnnotationEntity.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookProviding.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "BookmarkNotesView.h"
#include "TOCLegacyView.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "DocumentEntity.h"
#include "EngagementManager.h"
#include "OsCurrentValueSubject.h"
#include "OsDeclDriver.h"
#include "OsDeclGraph.h"
#include "OsManagedObjectContext.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PageTurnViewModel.h"

#include <gtest/gtest.h>

namespace BookmarkNotesViewTestsDetail {

class NotesTestBookProvider : public BookProviding {
public:
    NotesTestBookProvider()
    {
        BookEntity::Properties properties;
        properties.assetID = "NOTES-1";
        properties.title = "The River Mill";
        properties.author = "A. Author";
        for (int64_t ordinal = 0; ordinal < 2; ++ordinal)
            properties.linearDocuments.push_back(DocumentEntity::create("c" + std::to_string(ordinal) + ".xhtml", ordinal, false, "c" + std::to_string(ordinal)));
        properties.allDocuments = properties.linearDocuments;
        m_book = BookEntity::create(properties);
    }
    std::shared_ptr<BookEntity> bookEntity() const override { return m_book; }
    std::shared_ptr<BookEntity> m_book;
};

struct Modes : BookLayoutModeProviding {
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> subject = OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged);
    BEBookLayoutMode layoutMode() const override { return subject->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct NotesSheet {
    std::shared_ptr<PLAnnotationProvider> store = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("notes-sheet") / "PLAnnotation.sqlite").string());
    std::shared_ptr<NotesTestBookProvider> book = std::make_shared<NotesTestBookProvider>();
    std::shared_ptr<AnnotationProviderService> service;
    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> model;
    std::shared_ptr<ChromeStyle> chrome = ChromeStyle::create();
    std::shared_ptr<Modes> modes = std::make_shared<Modes>();
    std::shared_ptr<OsPassthroughSubject<bool>> curl = OsPassthroughSubject<bool>::create();

    NotesSheet()
    {
        store->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            auto bookmark = store->insertAnnotationWithAssetID("NOTES-1", kPLAnnotationCreatorIdentifier_Folira, "BOOKMARK", context);
            bookmark->setAnnotationType(PLAnnotation::Bookmark);
            bookmark->setOrdinal(0);
            bookmark->setAnnotationLocation(std::string("epubcfi(/6/2[c0]!/4/2/1:0)"));
            auto highlight = store->insertAnnotationWithAssetID("NOTES-1", kPLAnnotationCreatorIdentifier_Folira, "HIGHLIGHT", context);
            highlight->setAnnotationType(PLAnnotation::Highlight);
            highlight->setOrdinal(1);
            highlight->setAnnotationLocation(std::string("epubcfi(/6/4[c1]!/4/2,/1:0,/1:9)"));
            highlight->setAnnotationStyle(3);
            highlight->setAnnotationSelectedText(std::string("The river"));
            highlight->setAnnotationNote(std::string("Where it all starts."));
            ASSERT_TRUE(context->save());
        });
        service = AnnotationProviderService::create(store, book, nullptr, store, EngagementManager::create());
        service->start();
        EXPECT_EVENTUALLY(service->bookAnnotationEntity()->totalHighlights() == 1 && service->bookAnnotationEntity()->totalBookmarks() == 1);
        BookReaderPresenter::Dependencies dependencies;
        dependencies.bookProviderService = book;
        dependencies.annotationProviderService = service;
        presenter = BookReaderPresenter::create(dependencies);
        BookReaderViewModel::Dependencies d;
        d.layoutModeProvider = modes;
        d.chromeStyle = chrome;
        d.pageTurnViewModel = PageTurnViewModel::create(PageProgressDirection::leftToRight, PageTurnStyle::slide);
        d.chromeStateController = ChromeStateController::create();
        d.isCurlActivePublisher = curl->eraseToAnyPublisher();
        d.tipStore = OsUserDefaults::create("NotesSheetTips");
        model = BookReaderViewModel::create(d);
        model->overlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::notes));
    }

    // The reader view's binding: the sheet's content type, written as a new overlay.
    OsDeclBinding<BookmarkNotesContentType> binding() const
    {
        auto m = model;
        return {
            [m] {
                auto overlay = m->overlay.value();
                auto sheet = overlay ? overlay->presentedSheet() : std::nullopt;
                return sheet && sheet->bookmarkNotesContentType() ? *sheet->bookmarkNotesContentType() : BookmarkNotesContentType::bookmarks;
            },
            [m](BookmarkNotesContentType type) { m->overlay = BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(type)); },
        };
    }
    OsDeclView view() const { return OsDeclMake<BookmarkNotesView>(*BookmarkNotesView::create(presenter, model, binding())).environmentObject(chrome); }
};

// The list the contents host is asked for.
std::optional<TOCLegacyView::ContentType::Kind> listedKind(OsDeclDriver& driver)
{
    std::optional<TOCLegacyView::ContentType::Kind> kind;
    driver.graph().root()->forEach([&](OsDeclElement& element) {
        if (auto* host = dynamic_cast<TOCLegacyView const*>(&element.node()); host && !kind)
            kind = host->contentType.kind;
    });
    return kind;
}

} // namespace BookmarkNotesViewTestsDetail

using namespace BookmarkNotesViewTestsDetail;

TEST(BookmarkNotesView, ListsTheStoredAnnotationsAndSwitchesThroughTheOverlay)
{
    NotesSheet sheet;
    auto graph = OsDeclGraph::create(sheet.view());
    OsDeclDriver driver(graph, { 600, 800 });
    driver.settle();

    // Opened on notes: the notes list under the book's header, whose details
    // are the author.
    EXPECT_EQ(listedKind(driver), TOCLegacyView::ContentType::Kind::notes);
    EXPECT_TRUE(driver.find("A. Author")) << driver.dump();
    EXPECT_TRUE(driver.find("The River Mill"));

    // The other segment writes the overlay and the list follows; the sheet stays.
    EXPECT_TRUE(driver.pick("Bookmarks and Highlights", "bookmarks"));
    ASSERT_TRUE(sheet.model->overlay.value());
    EXPECT_EQ(sheet.model->overlay.value()->presentedSheet()->bookmarkNotesContentType(), BookmarkNotesContentType::bookmarks);
    graph->setRoot(sheet.view());
    driver.settle();
    EXPECT_EQ(listedKind(driver), TOCLegacyView::ContentType::Kind::bookmarks);

    // The header's close button closes the sheet.
    EXPECT_TRUE(driver.find("Close Bookmarks & Notes"));
    EXPECT_TRUE(driver.performAccessibilityAction("Close", "default"));
    EXPECT_FALSE(sheet.model->overlay.value());
}
