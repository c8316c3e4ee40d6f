// The margin controllers of a shown document over a real annotation store
// and the reader engine's layout controller: highlights drawn where their
// ranges lie, note glyphs, hit tests, the highlight menu and note editor,
// and what the page's accessibility is told.
#include "../../../BookEPUB/Layout/tests/LayoutControllerTestSupport.h"
#include "AnnotationAdornmentFactory.h"
#include "AnnotationProviderService.h"
#include "BookAnnotationEntity.h"
#include "BookContentRouter.h"
#include "BookProviding.h"
#include "BookReaderAccessoryAccessibilityController.h"
#include "BookReaderAccessoryHighlightsController.h"
#include "BookReaderAccessoryNotesController.h"
#include "BookReaderHighlightEditorController.h"
#include "BookReaderLayoutController.h"
#include "DocumentAnnotationsEntity.h"
#include "HighlightPaginationEntity.h"
#include "OsCurrentValueSubject.h"
#include "OsFetchRequest.h"
#include "OsLayer.h"
#include "OsManagedObjectContext.h"
#include "OsMenu.h"
#include "OsRenderer.h"
#include "OsTestSupport.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PLHighlight.h"
#include "PLHighlightRenderingController.h"
#include "PLNoteFullscreenEditorController.h"
#include "QXJTheme.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

using namespace LayoutControllerTestSupport;

namespace AnnotationAdornmentTestsDetail {

class StageBookProvider : public BookProviding {
public:
    explicit StageBookProvider(std::shared_ptr<BookEntity> book) : m_book(std::move(book)) { }
    std::shared_ptr<BookEntity> bookEntity() const override { return m_book; }

private:
    std::shared_ptr<BookEntity> m_book;
};

class StageReadingSettings : public ReadingSettingsProviding {
public:
    explicit StageReadingSettings(BookThemeEntity theme) : m_theme(OsCurrentValueSubject<BookThemeEntity>::create(std::move(theme))) { }
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return m_theme->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return m_theme->eraseToAnyPublisher(); }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return {}; }
    PageTurnStyle pageTurnStyle() const override { return PageTurnStyle::slide; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return {}; }
    void send(BookThemeEntity theme) { m_theme->send(std::move(theme)); }

private:
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> m_theme;
};

// A pagination whose highlight changes the test sends.
class StagePagination : public FakePagination {
public:
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightsChangedPublisher() const override { return changes->eraseToAnyPublisher(); }
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>> changes
        = OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>::create();
};

class StageReaderLayout : public BookReaderLayoutProviding {
public:
    double defaultStatusBarHeight() const override { return 0; }
    double infoBarHeight() const override { return 0; }
    double infoBarTopInset() const override { return 0; }
    double infoBarBottomInset() const override { return 0; }
    bool shouldShowSampleHeader() const override { return false; }
    OsSize sampleHeaderSize() const override { return {}; }
    OsRect contentRect() const override { return {}; }
    OsTraitCollection traitCollection() const override { return {}; }
    bool isCompactHeight() const override { return false; }
    bool isCompactWidth() const override { return compactWidth; }
    bool isPortrait() const override { return portrait; }
    std::shared_ptr<ContentAffordanceLayout const> actionButtonLayout() const override { return nullptr; }
    OsEdgeInsets safeAreaInsets() const override { return {}; }
    OsEdgeInsets computedEdgeInsets() const override { return {}; }
    bool compactWidth { false };
    bool portrait { false };
};

class RecordingPresenter : public ArbitraryViewControllerPresenting {
public:
    void present(std::shared_ptr<OsViewController> const& controller, std::function<void()> completion) override
    {
        presented.push_back(controller);
        if (completion)
            completion();
    }
    void presentAdaptively(std::shared_ptr<OsViewController> const& controller, std::function<void()> completion) override
    {
        present(controller, std::move(completion));
    }
    std::vector<std::shared_ptr<OsViewController>> presented;
};

class RecordingEventHandler : public BookContentAccessoryAdornmentEventHandling {
public:
    bool canCopy(HighlightPaginationEntity const&) const override { return answers; }
    bool canLookup(HighlightPaginationEntity const&) const override { return answers; }
    bool canTranslate(HighlightPaginationEntity const&) const override { return answers; }
    bool canShareHighlight() const override { return answers; }
    void search(HighlightPaginationEntity const& highlight) override { searched.push_back(highlight.annotationUUID()); }
    void remove(HighlightPaginationEntity const& highlight) override { removed.push_back(highlight.annotationUUID()); }
    bool answers { false };
    std::vector<std::string> searched, removed;
};

class RecordingAccessibility : public BookContentAccessoryAccessibilityHandling {
public:
    void applyToAccessibility(int64_t ordinal, ContentLoadingAccessibilityKeys const& keys) override { sent.push_back({ ordinal, keys }); }
    std::vector<std::pair<int64_t, ContentLoadingAccessibilityKeys>> sent;
    std::optional<OsValue> last(ContentLoadingAccessibilityKeys::Kind kind) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->second.kind == kind)
                return it->second.value;
        return std::nullopt;
    }
};

BookThemeEntity whiteTheme()
{
    BookThemeEntity theme;
    theme.identifier = "white";
    theme.backgroundColor = OsColor::whiteColor();
    theme.textColor = OsColor::blackColor();
    return theme;
}

std::string cfi(int from, int to)
{
    return "epubcfi(/6/2[id1]!/4/2,/1:" + std::to_string(from) + ",/1:" + std::to_string(to) + ")";
}

// Document 1 has three pages of 1000 points, document 2 two; the store
// holds the highlights given to the stage.
struct Stage {
    Harness h { { 3, 2 } };
    std::shared_ptr<StagePagination> pagination = std::make_shared<StagePagination>();
    std::shared_ptr<PLAnnotationProvider> provider;
    std::shared_ptr<AnnotationProviderService> service;
    std::shared_ptr<StageReadingSettings> settings = std::make_shared<StageReadingSettings>(whiteTheme());
    std::shared_ptr<StageReaderLayout> readerLayout = std::make_shared<StageReaderLayout>();
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::shared_ptr<RecordingEventHandler> events = std::make_shared<RecordingEventHandler>();
    std::shared_ptr<OsView> contentView;
    std::shared_ptr<OsView> peripheralView = OsView::create({ -40, -40, 480, 680 });

    Stage()
    {
        pagination->book = h.pagination->book;
        provider = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("adornments") / "PLAnnotation.sqlite").string());
        service = AnnotationProviderService::create(provider, std::make_shared<StageBookProvider>(h.book), settings, provider, nullptr);
        service->start();
        h.settle();
        contentView = h.loaderFor(1)->view->view();
        contentView->setBackgroundColor(OsColor::whiteColor());
    }

    // A stored highlight of document 1 and its rectangles on the pages.
    void addHighlight(std::string const& uuid, std::vector<OsRect> rects, int64_t style = 3, std::optional<std::string> note = std::nullopt,
        std::string location = cfi(0, 10))
    {
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            auto record = provider->insertAnnotationWithAssetID("asset", kPLAnnotationCreatorIdentifier_Folira, uuid, context);
            record->setAnnotationType(PLAnnotation::Highlight);
            record->setOrdinal(1);
            record->setAnnotationLocation(location);
            record->setAnnotationStyle(style);
            record->setAnnotationNote(note);
            record->setAnnotationSelectedText("text of " + uuid);
            record->setAnnotationCreationDate(OsDate::now());
            record->setUserModificationDate(OsDate::now());
            ASSERT_TRUE(context->save());
        });
        std::vector<DocumentRelativeRect> relative;
        for (auto const& rect : rects)
            relative.push_back({ DocumentEntityID(1), rect });
        auto document = pagination->book->documentFor(1);
        auto entities = document->highlightEntities();
        entities.push_back(HighlightPaginationEntity::create(uuid, relative));
        document->setHighlightEntities(entities);
        document->updateDerivedValues();
        ASSERT_EVENTUALLY(inModel(uuid));
    }
    bool inModel(std::string const& uuid) const
    {
        auto document = service->bookAnnotationEntity()->documentAnnotationsEntityFor(1);
        return document && document->highlights().contains(uuid);
    }

    BookContentAdornmentState state(std::vector<int64_t> pages = { 0 }) const
    {
        BookContentAdornmentState state;
        state.currentLocation = PageLocation(1, pages.empty() ? 0 : pages.front());
        for (auto page : pages)
            state.pageLocations.push_back(PageLocation(1, page));
        state.contentView = contentView;
        state.peripheralView = peripheralView;
        state.peripheralLength = 40;
        return state;
    }

    std::shared_ptr<BookReaderAccessoryHighlightsController> highlights(std::vector<int64_t> pages = { 0 })
    {
        return BookReaderAccessoryHighlightsController::create(1, pagination, settings, service, provider, h.controller, state(pages), presenter,
            events);
    }
    std::shared_ptr<BookReaderAccessoryNotesController> notes(std::vector<int64_t> pages = { 0 })
    {
        return BookReaderAccessoryNotesController::create(1, pagination, settings, service, provider, readerLayout, h.controller, state(pages),
            presenter, events);
    }

    std::vector<std::shared_ptr<PLAnnotation>> stored(std::string const& uuid) const
    {
        std::vector<std::shared_ptr<PLAnnotation>> found;
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
            for (auto const& object : context->executeFetchRequest(request).valueOr(std::vector<std::shared_ptr<OsManagedObject>>()))
                found.push_back(std::static_pointer_cast<PLAnnotation>(object));
        });
        return found;
    }
    int64_t storedCount() const
    {
        int64_t count = -1;
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            count = context->countForFetchRequest(OsFetchRequest("PLAnnotation")).valueOr(-1);
        });
        return count;
    }
};

size_t logCount(std::string_view text)
{
    return OsLogStore::find(text).size();
}

uint32_t pixelAt(OsImage const& image, OsPoint point)
{
    return image.bitmap()->pixel(int(point.x * image.scale()), int(point.y * image.scale()));
}

} // namespace AnnotationAdornmentTestsDetail

using namespace AnnotationAdornmentTestsDetail;

TEST(BookReaderAccessoryHighlightsController, DrawsStoredHighlightsOnTheShownPagesInTheirColour)
{
    Stage stage;
    stage.addHighlight("YELLOW", { { 20, 40, 200, 20 }, { 20, 64, 120, 20 } }, 3);
    stage.addHighlight("GREEN", { { 20, 200, 150, 20 } }, 1);
    stage.addHighlight("LATER", { { 1100, 40, 100, 20 } }, 4); // page 1, not shown
    auto controller = stage.highlights();

    auto const& renderer = *controller->highlightRenderingController();
    ASSERT_TRUE(renderer.highlightWithData("YELLOW"));
    EXPECT_EQ(renderer.highlightWithData("YELLOW")->lines().size(), 2u);
    EXPECT_TRUE(renderer.highlightWithData("GREEN"));
    EXPECT_FALSE(renderer.highlightWithData("LATER")) << "only the shown pages are drawn";
    EXPECT_EQ(controller->currentHighlights().size(), 2u);
    for (auto const& layer : renderer.highlightLayers())
        EXPECT_EQ(layer->superlayer(), stage.contentView->layer().get());

    // The picture: yellow where the first highlight lies, green at the
    // second, the page's white elsewhere.
    auto image = OsRenderer::imageOfView(*stage.contentView);
    auto yellow = pixelAt(image, { 100, 50 });
    auto green = pixelAt(image, { 60, 210 });
    auto blank = pixelAt(image, { 300, 400 });
    EXPECT_EQ(blank & 0xffffff, 0xffffffu);
    EXPECT_GT((yellow >> 16) & 0xff, 0xe0u);
    EXPECT_GT((yellow >> 8) & 0xff, 0xc0u);
    EXPECT_LT(yellow & 0xff, 0x80u) << std::hex << yellow;
    EXPECT_GT((green >> 8) & 0xff, (green >> 16) & 0xff) << std::hex << green;
    EXPECT_TRUE(image.writePNGToFile((OsTestMakeTemporaryFolder("pictures") / "highlights.png").string()));

    // Redrawing again does not stack layers.
    controller->updateHighlights();
    EXPECT_EQ(stage.contentView->layer()->sublayers().size(), renderer.highlightLayers().size());
}

TEST(BookReaderAccessoryHighlightsController, SpanningHighlightIsDrawnOnceWithTheLinesOfEveryPage)
{
    Stage stage;
    stage.addHighlight("SPAN", { { 900, 700, 100, 20 }, { 1000, 20, 300, 20 } });
    auto controller = stage.highlights({ 0, 1, 7 });
    auto highlight = controller->highlightRenderingController()->highlightWithData("SPAN");
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->lines().size(), 2u);
    EXPECT_EQ(controller->currentHighlights().size(), 1u);
    EXPECT_GE(logCount("cannot find PagePaginationEntity"), 1u) << "the missing page 7 is reported and skipped";

    // Horizontal text underlines along the bottom of each line.
    for (auto const& line : highlight->lines()) {
        EXPECT_EQ(line->underlineDirection(), 0);
        EXPECT_EQ(line->underlinePosition(), line->fullLineRect().maxY());
    }
}

TEST(BookReaderAccessoryHighlightsController, ABurstOfChangesRedrawsOnceAndAnEqualStateNotAtAll)
{
    Stage stage;
    auto controller = stage.highlights();
    stage.h.settle();
    OsLogStore::clear();
    for (int i = 0; i < 4; ++i)
        stage.pagination->changes->send(AnnotationChange<HighlightAnnotationEntity>::updates(1));
    stage.pagination->changes->send(AnnotationChange<HighlightAnnotationEntity>::updates(2)); // another document
    stage.h.settle();
    EXPECT_EQ(logCount("#accessoryperf updateHighlights"), 1u);

    OsLogStore::clear();
    controller->setAdornmentState(stage.state());
    EXPECT_EQ(logCount("#accessoryperf updateHighlights"), 0u);
    controller->setAdornmentState(stage.state({ 1 }));
    EXPECT_EQ(logCount("#accessoryperf updateHighlights"), 1u);
}

TEST(BookReaderAccessoryHighlightsController, SelectionsAreDrawnBlueUnderTheirIdentifier)
{
    Stage stage;
    auto state = stage.state();
    state.selectionHighlights.push_back(SelectionInfo(cfi(1, 2), 1, 0, std::vector<OsRect> { { 10, 10, 50, 20 } },
        SelectionInfo::PresentationLifecycle::transient, std::string("SEL")));
    state.selectionHighlights.push_back(SelectionInfo(cfi(3, 4), 1, 0, std::nullopt, SelectionInfo::PresentationLifecycle::transient,
        std::string("NORECTS")));
    auto controller = stage.highlights();
    controller->setAdornmentState(state);
    auto selection = controller->highlightRenderingController()->highlightWithData("SEL");
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->annotation()->annotationStyle(), 2) << "blue";
    EXPECT_FALSE(controller->highlightRenderingController()->highlightWithData("NORECTS"));
    EXPECT_TRUE(controller->currentHighlights().empty());
    EXPECT_EQ(controller->annotationUUIDIntersecting(OsPoint { 20, 20 }), "SEL") << "hit tests answer any drawn key";
}

TEST(BookReaderAccessoryHighlightsController, TapOnAHighlightOpensItsMenu)
{
    Stage stage;
    stage.addHighlight("TAPPED", { { 20, 40, 200, 20 } }, 1);
    auto controller = stage.highlights();
    EXPECT_EQ(controller->annotationUUIDIntersecting(OsPoint { 50, 50 }), "TAPPED");
    EXPECT_EQ(controller->annotationUUIDIntersecting(OsPoint { 50, 90 }), std::nullopt);

    UIRelativePoint outside { stage.contentView, { 50, 50 } };
    EXPECT_FALSE(controller->handleTapInContainerView(outside, nullptr, false)) << "outside the content";
    EXPECT_FALSE(controller->handleTapInContainerView({ stage.contentView, { 50, 300 } }, nullptr, true)) << "no highlight there";
    ASSERT_TRUE(controller->handleTapInContainerView({ stage.contentView, { 50, 50 } }, nullptr, true));

    auto interactions = stage.contentView->interactions();
    ASSERT_EQ(interactions.size(), 1u);
    auto interaction = std::dynamic_pointer_cast<OsEditMenuInteraction>(interactions.front());
    ASSERT_TRUE(interaction);
    // An event handler that answers no: colour chooser, Remove, Add Note, Search.
    auto configuration = interaction->presentedConfiguration();
    ASSERT_TRUE(configuration);
    auto menu = controller->highlightEditorController()->editMenuInteractionMenuForConfiguration(*interaction, *configuration, {});
    ASSERT_TRUE(menu && *menu);
    std::vector<std::string> titles;
    for (auto const& child : (*menu)->children())
        titles.push_back(child->title());
    ASSERT_EQ(titles.size(), 4u);
    EXPECT_EQ(titles[1], "Remove");
    EXPECT_EQ(titles[2], "Add Note");
    EXPECT_EQ(titles[3], "Search");

    // A second tap while the menu is up presents nothing more.
    EXPECT_TRUE(controller->handleTapInContainerView({ stage.contentView, { 50, 50 } }, nullptr, true));
    EXPECT_EQ(stage.contentView->interactions().size(), 1u);

    // Choosing an action reaches the event handler with the highlight.
    auto search = std::dynamic_pointer_cast<OsAction>((*menu)->children()[3]);
    ASSERT_TRUE(search);
    search->performWithSender(nullptr);
    EXPECT_EQ(stage.events->searched, std::vector<std::string> { "TAPPED" });

    // With every answer yes, all eight items in order.
    stage.events->answers = true;
    menu = controller->highlightEditorController()->editMenuInteractionMenuForConfiguration(*interaction, *configuration, {});
    titles.clear();
    for (auto const& child : (*menu)->children())
        titles.push_back(child->title());
    EXPECT_EQ(titles, (std::vector<std::string> { "Copy", titles[1], "Remove", "Add Note", "Look Up", "Translate", "Search", "Share" }));

    // Identifiers of two presentations differ.
    auto a = HighlightMenuIdentifier::create(nullptr, stage.contentView, {});
    auto b = HighlightMenuIdentifier::create(nullptr, stage.contentView, {});
    EXPECT_FALSE(*a == *b);
}

TEST(BookReaderAccessoryHighlightsController, InteractiveHighlightTakesTheStyleUnderItsFirstPoint)
{
    Stage stage;
    stage.addHighlight("GREEN", { { 20, 40, 200, 20 } }, 1);
    auto controller = stage.highlights();
    controller->updateInteractiveHighlight(cfi(0, 3), { { 30, 40, 40, 20 } }, OsPoint { 40, 50 });
    ASSERT_TRUE(controller->isShowingInteractiveHighlight());
    EXPECT_EQ(controller->interactiveHighlight()->annotation->style(), AnnotationStyle::green);
    controller->updateInteractiveHighlight(cfi(0, 9), { { 30, 40, 90, 20 } }, OsPoint { 120, 50 });
    EXPECT_EQ(controller->interactiveHighlight()->annotation->location(), cfi(0, 3)) << "the first location stays";
    auto drawn = controller->highlightRenderingController()->highlightWithData(BookReaderAccessoryHighlightsController::interactiveHighlightUUID());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->lines().front()->fullLineRect(), (OsRect { 30, 40, 90, 20 }));
    controller->removeInteractiveHighlight();
    EXPECT_FALSE(controller->isShowingInteractiveHighlight());
    EXPECT_FALSE(controller->highlightRenderingController()->highlightWithData(BookReaderAccessoryHighlightsController::interactiveHighlightUUID()));
    controller->removeInteractiveHighlight();
}

TEST(BookReaderAccessoryHighlightsController, ConsolidationFindsOverlappingStoredHighlights)
{
    Stage stage;
    stage.addHighlight("A", { { 20, 40, 20, 20 } }, 3, std::nullopt, cfi(0, 10));
    stage.addHighlight("B", { { 20, 80, 20, 20 } }, 3, std::nullopt, cfi(30, 40));
    auto controller = stage.highlights();
    auto overlap = controller->consolidateAnnotations(cfi(5, 20));
    auto const* found = std::get_if<BookContentAccessoryAdornmentOverlap::Overlap>(&overlap.value);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->overlapAnnotations.size(), 1u);
    EXPECT_EQ(found->overlapAnnotations.front()->uniqueID(), "A");
    EXPECT_EQ(found->combinedCFI, cfi(0, 20));
    EXPECT_TRUE(std::holds_alternative<BookContentAccessoryAdornmentOverlap::None>(controller->consolidateAnnotations(cfi(50, 60)).value));
    EXPECT_TRUE(std::holds_alternative<BookContentAccessoryAdornmentOverlap::None>(controller->consolidateAnnotations("not a cfi").value));
    EXPECT_GE(logCount("Failed to convert cfi"), 1u);
}

// The road: a new note on a selection, written and kept, or left
// empty and gone without a trace.
TEST(BookReaderAccessoryHighlightsController, NewNoteIsKeptWithTextAndLeavesNothingWhenDiscarded)
{
    Stage stage;
    auto controller = stage.highlights();
    int64_t before = stage.storedCount();

    // Discarded: the editor hides with the note still empty.
    auto discarded = controller->showNoteEditorForNewNote(cfi(0, 5), "Sel", "Rep", { { 20, 40, 60, 20 } });
    ASSERT_TRUE(discarded);
    ASSERT_EQ(stage.presenter->presented.size(), 1u);
    auto editor = std::dynamic_pointer_cast<PLNoteFullscreenEditorController>(stage.presenter->presented.back());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->editsOnLaunch());
    EXPECT_TRUE(controller->highlightRenderingController()->highlightWithData(BookReaderAccessoryHighlightsController::noteHighlightUUID()));
    editor->hide();
    EXPECT_FALSE(controller->highlightRenderingController()->highlightWithData(BookReaderAccessoryHighlightsController::noteHighlightUUID()))
        << "the temporary highlight goes with the editor";
    // A later save of the interface context (a restyle, say) stores nothing.
    ASSERT_TRUE(stage.provider->uiManagedObjectContext()->save());
    stage.h.settle();
    EXPECT_TRUE(stage.stored(*discarded).empty()) << "no record, not even a deleted one";
    EXPECT_EQ(stage.storedCount(), before);

    // Kept: a note written before the editor hides.
    auto kept = controller->showNoteEditorForNewNote(cfi(0, 5), "Sel", "Rep", { { 20, 40, 60, 20 } });
    ASSERT_TRUE(kept);
    editor = std::dynamic_pointer_cast<PLNoteFullscreenEditorController>(stage.presenter->presented.back());
    editor->setNoteText("A thought");
    editor->hide();
    auto records = stage.stored(*kept);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front()->annotationNote(), "A thought");
    EXPECT_EQ(records.front()->annotationStyle(), 3) << "the default style, yellow";
    ASSERT_EVENTUALLY(stage.inModel(*kept));
    EXPECT_TRUE(stage.service->bookAnnotationEntity()->documentAnnotationsEntityFor(1)->highlights().at(*kept)->hasNoteText());
}

TEST(BookReaderHighlightEditorController, HidingEditorsSavesExistingNotesAndRunsTheCallbackOnce)
{
    Stage stage;
    stage.addHighlight("NOTED", { { 20, 40, 200, 20 } }, 2, std::string("old"));
    auto controller = stage.highlights();
    auto editorController = controller->highlightEditorController();
    auto record = editorController->fetchAnnotation("NOTED");
    ASSERT_TRUE(record);
    int dismissed = 0;
    editorController->presentNoteEditor(record, [&] { ++dismissed; });
    auto editor = editorController->noteEditor();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->editsOnLaunch());

    // An existing record whose note was cleared is saved with the empty note.
    editor->setNoteText("");
    editor->hide();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(editorController->noteEditor());
    auto stored = stage.stored("NOTED");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(stored.front()->annotationDeleted());
    EXPECT_EQ(stored.front()->annotationNote().value_or(""), "");

    // Restyling from the editor stores the style and makes it the default.
    editorController->presentNoteEditor(record, nullptr);
    editorController->noteEditor()->chooseAnnotationTheme(PLAnnotationTheme::create(6, true));
    EXPECT_EQ(stage.stored("NOTED").front()->annotationStyle(), 6);
    EXPECT_EQ(stage.service->currentHighlightStyle(), AnnotationStyle::underline);
    editorController->noteEditor()->hide();
    EXPECT_EQ(dismissed, 1) << "the callback ran once";

    EXPECT_EQ(editorController->fetchAnnotation("MISSING"), nullptr);
    editorController->showNoteEditor("MISSING");
    EXPECT_GE(logCount("Unable to present note editor - no annotation"), 1u);
}

TEST(BookReaderHighlightEditorController, ThemesTheNoteEditorByThemeClass)
{
    struct Row {
        char const* name;
        OsColor background;
        std::string title;
        bool darkBackground;
        bool dims;
        bool night;
    };
    std::vector<Row> rows {
        { "white", OsColor::whiteColor(), "", false, false, false },
        { "gray", OsColor::colorWithWhite(0.45), "", false, true, false },
        { "night", OsColor::blackColor(), "", false, true, true },
        { "named dark", OsColor::colorWithWhite(0.1), "Quiet", true, true, true },
    };
    Stage stage;
    auto controller = stage.highlights();
    auto editorController = controller->highlightEditorController();
    stage.addHighlight("N", { { 20, 40, 20, 20 } });
    editorController->presentNoteEditor(editorController->fetchAnnotation("N"), nullptr);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto theme = whiteTheme();
        theme.backgroundColor = row.background;
        theme.title = row.title;
        theme.hasDarkBackground = row.darkBackground;
        theme.fontFamily = "No Such Family";
        editorController->setCurrentTheme(theme);
        editorController->applyCurrentThemeToNoteEditor();
        auto editor = editorController->noteEditor();
        EXPECT_EQ(editor->shouldDim(), row.dims);
        EXPECT_EQ(editor->theme()->isNight(), row.night);
        EXPECT_EQ(editor->highlightedTextFont()->pointSize, 12) << "an unknown family falls back to the system font";
    }
}

TEST(BookReaderAccessoryNotesController, PlacesOneGlyphPerNotedHighlightInTheMargin)
{
    Stage stage;
    stage.addHighlight("NOTE1", { { 20, 40, 200, 20 } }, 1, std::string("first"));
    stage.addHighlight("PLAIN", { { 20, 100, 200, 20 } }, 3);
    stage.addHighlight("NOTE2", { { 20, 44, 100, 20 } }, 4, std::string("second"));
    stage.addHighlight("SPAN", { { 900, 500, 100, 20 }, { 1000, 20, 100, 20 } }, 2, std::string("spans"));
    auto controller = stage.notes({ 0, 1 });

    ASSERT_EQ(controller->notes().size(), 3u);
    EXPECT_FALSE(controller->notes().contains("PLAIN"));
    for (auto const& [uuid, note] : controller->notes()) {
        EXPECT_EQ(note.button->superview(), stage.peripheralView);
        EXPECT_EQ(note.button->frame().size, (OsSize { 32, 32 }));
        // A single column, landscape: right of the text.
        EXPECT_EQ(note.button->frame().minX(), stage.peripheralView->bounds().maxX() - 40 + 3) << uuid;
        EXPECT_TRUE(note.button->image().has_value());
    }
    // Reading order by the highlights' tops; the second glyph in the same
    // column moves below the first, overlapping by the marker's inset.
    EXPECT_EQ(controller->noteOrder(), (std::vector<std::string> { "NOTE1", "NOTE2", "SPAN" }));
    auto first = controller->notes().at("NOTE1").button->frame();
    auto second = controller->notes().at("NOTE2").button->frame();
    EXPECT_EQ(second.minY(), first.maxY() - NoteGlyphGeometry::glyphPadding());

    // A tap on a glyph opens the note; a tap elsewhere is not taken.
    auto centre = OsPoint { first.midX(), first.midY() };
    EXPECT_TRUE(controller->handleTapInContainerView({ stage.peripheralView, centre }, nullptr, true));
    ASSERT_FALSE(stage.presenter->presented.empty());
    auto editor = std::dynamic_pointer_cast<PLNoteFullscreenEditorController>(stage.presenter->presented.back());
    EXPECT_EQ(editor->noteText(), "first");
    EXPECT_FALSE(controller->handleTapInContainerView({ stage.peripheralView, { 1, 1 } }, nullptr, true));

    // The highlight that gets a note gets its glyph at the next redraw.
    stage.provider->modifyAnnotationsWithUUIDs({ "PLAIN" }, kPLAnnotationModifyKindExistingOnly,
        [](auto const& records, auto const&, std::function<void()> done) {
            records.front()->setAnnotationNote(std::string("now noted"));
            done();
        });
    ASSERT_EVENTUALLY(stage.service->bookAnnotationEntity()->documentAnnotationsEntityFor(1)->highlights().at("PLAIN")->hasNoteText());
    stage.pagination->changes->send(AnnotationChange<HighlightAnnotationEntity>::updates(1));
    ASSERT_EVENTUALLY(controller->notes().contains("PLAIN"));

    // Releasing the controller takes its glyphs away.
    auto button = controller->notes().at("NOTE1").button;
    controller.reset();
    EXPECT_EQ(button->superview(), nullptr);
}

TEST(BookReaderAccessoryNotesController, NoteHighlightsTakeTheLowestPageAndItsParity)
{
    Stage stage;
    stage.addHighlight("SPAN", { { 900, 500, 100, 20 }, { 1000, 20, 100, 20 } });
    auto document = stage.pagination->book->documentFor(1);
    std::vector<std::shared_ptr<PagePaginationEntity>> pages { document->pageForPageOffset(1), document->pageForPageOffset(0) };
    auto found = BookReaderAccessoryNotesController::noteHighlights(pages, 4);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().boundingRect.value, (OsRect { 900, 500, 100, 20 }));
    EXPECT_FALSE(found.front().isEvenPage) << "book page 4 + 0 + 1 = 5";
    EXPECT_TRUE(BookReaderAccessoryNotesController::noteHighlights(pages, 5).front().isEvenPage);
}

TEST(NoteGlyphGeometry, ChoosesTheMarginBySideRules)
{
    Stage stage;
    auto document = stage.pagination->book->documentFor(1);
    OsRect container { 0, 0, 480, 680 };
    OsRect highlight { 100, 200, 80, 20 };
    struct Row {
        char const* name;
        bool compactWidth, portrait;
        int64_t columns;
        bool evenPage;
        double x;
    };
    double left = 40 - 3 - 32, right = 440 + 3;
    std::vector<Row> rows {
        { "regular portrait: left", false, true, 1, false, left },
        { "compact: right", true, true, 1, false, right },
        { "one column landscape: right", false, false, 1, true, right },
        { "two columns, odd page: right", false, false, 2, false, right },
        { "two columns, even page: left", false, false, 2, true, left },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        stage.readerLayout->compactWidth = row.compactWidth;
        stage.readerLayout->portrait = row.portrait;
        BookContentLayout layout;
        layout.columns = row.columns;
        auto frame = NoteGlyphGeometry::noteGlyphFrame(*document, *stage.readerLayout, layout, row.evenPage, highlight, container, 40);
        EXPECT_EQ(frame.minX(), row.x);
        EXPECT_EQ(frame.minY(), 240 - NoteGlyphGeometry::glyphPadding());
    }
    // A glyph that would reach past the bottom moves up inside it.
    BookContentLayout layout;
    auto low = NoteGlyphGeometry::noteGlyphFrame(*document, *stage.readerLayout, layout, false, { 100, 640, 80, 20 }, container, 40);
    double h = 32 - 2 * NoteGlyphGeometry::glyphPadding();
    EXPECT_EQ(low.minY(), 680 - h - NoteGlyphGeometry::glyphPadding());
}

TEST(BookReaderAccessoryAccessibilityController, SendsHighlightEntriesAndPageFactsAsData)
{
    Stage stage;
    stage.addHighlight("HL", { { 20, 40, 200, 20 }, { 20, 64, 120, 20 } });
    auto handler = std::make_shared<RecordingAccessibility>();
    // A paginated highlight without a record has no detail: it is left out.
    auto document = stage.pagination->book->documentFor(1);
    auto entities = document->highlightEntities();
    entities.push_back(HighlightPaginationEntity::create("GHOST", { { DocumentEntityID(1), OsRect { 20, 90, 10, 10 } } }));
    document->setHighlightEntities(entities);
    document->updateDerivedValues();
    auto controller = BookReaderAccessoryAccessibilityController::create(1, stage.pagination, stage.service, stage.provider, stage.h.controller,
        stage.state(), handler, {});
    EXPECT_FALSE(controller->handleTapInContainerView({ stage.contentView, { 1, 1 } }, nullptr, true));
    using Kind = ContentLoadingAccessibilityKeys::Kind;
    auto annotations = handler->last(Kind::annotations);
    ASSERT_TRUE(annotations && annotations->isArray());
    ASSERT_EQ(annotations->arrayValue().size(), 1u);
    auto const& entry = annotations->arrayValue().front().dictionaryValue();
    EXPECT_EQ(entry["startPoint"], OsValue(OsArray { OsValue(20.0), OsValue(40.0) }));
    EXPECT_EQ(entry["endPoint"], OsValue(OsArray { OsValue(140.0), OsValue(84.0) }));
    EXPECT_EQ(entry["text"], OsValue("text of HL"));
    EXPECT_EQ(handler->last(Kind::pageSpread), OsValue(false));
    EXPECT_EQ(handler->last(Kind::isPaginated), OsValue(true));
    EXPECT_EQ(handler->last(Kind::isRTL), OsValue(false));
    EXPECT_EQ(handler->last(Kind::isTextHorizontal), OsValue(true));
    EXPECT_EQ(handler->last(Kind::bookmarks), OsValue(false));
    EXPECT_GE(logCount("Missing annotation detail entity for paginated highlight"), 1u);
}

TEST(AnnotationAdornmentFactory, MakesNothingWithoutTheAnnotationServices)
{
    Stage stage;
    AnnotationAdornmentFactory factory({ stage.service, stage.provider, stage.settings, stage.readerLayout, stage.presenter });
    EXPECT_TRUE(factory.makeHighlightsController(1, stage.pagination, stage.h.controller, stage.events, stage.state()));
    EXPECT_TRUE(factory.makeNotesController(1, stage.pagination, stage.h.controller, stage.events, stage.state()));
    EXPECT_TRUE(factory.makeAccessibilityController(1, stage.pagination, stage.h.controller, stage.state(), nullptr, nullptr));
    AnnotationAdornmentFactory orphan({ {}, stage.provider, stage.settings, stage.readerLayout, stage.presenter });
    EXPECT_FALSE(orphan.makeNotesController(1, stage.pagination, stage.h.controller, stage.events, stage.state()));
    EXPECT_GE(logCount("Could not create notes controller, missing annotation provider services"), 1u);
}
