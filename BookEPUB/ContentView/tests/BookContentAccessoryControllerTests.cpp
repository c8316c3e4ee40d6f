#include "BookContentAccessoryController.h"

#include "../../Layout/tests/LayoutControllerTestSupport.h"
#include "BookContentSelectionHighlightController.h"
#include "OsView.h"

#include <gtest/gtest.h>

using namespace LayoutControllerTestSupport;

namespace BookContentAccessoryControllerTestsDetail {

// A visible loader of a document, with or without the two accessory views.
struct AccessoryLoader : FakeLoader {
    int64_t documentOrdinal { 0 };
    std::shared_ptr<OsView> content = OsView::create();
    std::shared_ptr<OsView> peripheral = OsView::create();
    bool hasViews { true };
    std::optional<int64_t> ordinal() const override { return documentOrdinal; }
    std::shared_ptr<OsView> contentAccessoryView() const override { return hasViews ? content : nullptr; }
    std::shared_ptr<OsView> peripheralAccessoryView() const override { return hasViews ? peripheral : nullptr; }
};

std::shared_ptr<AccessoryLoader> accessoryLoader(int64_t ordinal, bool views = true)
{
    auto loader = std::make_shared<AccessoryLoader>();
    loader->documentOrdinal = ordinal;
    loader->hasViews = views;
    return loader;
}

struct RecordingAdornment : BookContentHighlightAdornmentControlling {
    std::string name;
    std::vector<std::string>* journal { nullptr };
    bool takesTaps { false };
    BookContentAdornmentState state;
    BookContentAdornmentState const& adornmentState() const override { return state; }
    void setAdornmentState(BookContentAdornmentState value) override { state = std::move(value); }
    bool handleTapInContainerView(UIRelativePoint const&, std::shared_ptr<OsViewController> const&, bool) override
    {
        journal->push_back("tap " + name);
        return takesTaps;
    }
    void showHighlightMenu(std::string const&, std::shared_ptr<OsWebView> const&, std::shared_ptr<OsViewController> const&) override { }
    void showNoteEditorWith(std::string const&, std::string const&, std::string const&, std::vector<OsRect> const&) override { }
    void showNoteEditor(std::string const&) override { }
    std::optional<std::string> annotationUUIDIntersecting(OsTouch const&) const override { return std::nullopt; }
    std::optional<std::string> annotationUUIDIntersecting(OsPoint) const override { return std::nullopt; }
    BookContentAccessoryAdornmentOverlap consolidateAnnotations(std::string const&) override { return {}; }
    bool isShowingInteractiveHighlight() const override { return false; }
    void updateInteractiveHighlight(std::string const&, std::vector<OsRect> const&, OsPoint) override { }
    void removeInteractiveHighlight() override { }
    std::shared_ptr<HighlightPaginationEntity> highlightPaginationEntity(std::string const&) const override { return nullptr; }
};

struct RecordingFactory : BookContentAccessoryAdornmentFactory {
    std::vector<std::string> journal;
    bool makes { true };
    std::map<std::string, std::shared_ptr<RecordingAdornment>> made;
    std::shared_ptr<RecordingAdornment> make(std::string kind, int64_t ordinal, BookContentAdornmentState const& state)
    {
        std::string name = kind + " " + std::to_string(ordinal);
        journal.push_back("make " + name);
        if (!makes)
            return nullptr;
        auto adornment = std::make_shared<RecordingAdornment>();
        adornment->name = name;
        adornment->journal = &journal;
        adornment->state = state;
        made[name] = adornment;
        return adornment;
    }
    std::shared_ptr<BookContentHighlightAdornmentControlling> makeHighlightsController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
        BookContentAdornmentState const& state) override
    {
        return make("highlight", ordinal, state);
    }
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeNotesController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const&,
        BookContentAdornmentState const& state) override
    {
        return make("note", ordinal, state);
    }
    std::shared_ptr<BookContentAccessoryAdornmentControlling> makeAccessibilityController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, BookContentAdornmentState const& state, std::shared_ptr<PageNumberProviding> const&,
        std::shared_ptr<BookContentAccessoryAccessibilityHandling> const& handler) override
    {
        if (!handler)
            journal.push_back("no accessibility handler");
        return make("accessibility", ordinal, state);
    }
};

struct AccessoryStage {
    Harness h;
    std::shared_ptr<RecordingFactory> factory = std::make_shared<RecordingFactory>();
    std::shared_ptr<BookContentSelectionHighlightController> selections;
    std::shared_ptr<BookContentAccessoryController> controller;

    explicit AccessoryStage(std::vector<int64_t> pages = { 4, 4, 5 }, int64_t columns = 2) : h(std::move(pages), columns)
    {
        selections = BookContentSelectionHighlightController::create(h.locations);
        controller = BookContentAccessoryController::create({ h.locations, h.controller, h.pagination, factory, {}, selections });
    }
};

SelectionInfo selectionIn(int64_t ordinal)
{
    return SelectionInfo("epubcfi(/6/4!/4/2,/1:0,/1:4)", ordinal, 0, std::nullopt, SelectionInfo::PresentationLifecycle::transient);
}

} // namespace BookContentAccessoryControllerTestsDetail

using namespace BookContentAccessoryControllerTestsDetail;

TEST(BookContentAccessoryController, AdornsTheDocumentsOfTheCurrentSpreadThatHaveAccessoryViews)
{
    AccessoryStage stage;
    auto const& book = *stage.h.pagination->book;
    // The spread of document 1's last page and document 2's first page.
    auto state = stage.controller->makeState({ accessoryLoader(1), accessoryLoader(2), accessoryLoader(3) }, PageLocation(1, 3),
        { selectionIn(3), selectionIn(2) }, book);
    ASSERT_EQ(state.adornmentStates.size(), 3u);
    EXPECT_EQ(state.adornmentStates.at(1).pageLocations, (std::vector<PageLocation> { PageLocation(1, 3) }));
    EXPECT_EQ(state.adornmentStates.at(2).pageLocations, (std::vector<PageLocation> { PageLocation(2, 0) }));
    EXPECT_EQ(state.adornmentStates.at(2).selectionHighlights.size(), 1u);
    EXPECT_TRUE(state.adornmentStates.at(3).pageLocations.empty()) << "a selection alone adds its document";
    EXPECT_EQ(state.adornmentStates.at(1).currentLocation, PageLocation(1, 3));
    EXPECT_EQ(state.adornmentStates.at(1).peripheralLength, 38);

    // Without both accessory views, or without a visible loader, no entry.
    state = stage.controller->makeState({ accessoryLoader(1, false), accessoryLoader(2) }, PageLocation(1, 3), { selectionIn(3) }, book);
    EXPECT_EQ(state.adornmentStates.size(), 1u);
    EXPECT_TRUE(state.adornmentStates.count(2));
}

TEST(BookContentAccessoryController, ScrolledBooksAdornTheNeighbouringPages)
{
    AccessoryStage stage({ 3, 3 }, 1);
    BookPaginationEntity::Documents documents;
    for (int64_t ordinal : { 1, 2 }) {
        DocumentPaginationEntity::Properties p;
        p.ordinal = ordinal;
        p.paginationMode = DocumentPaginationMode::scroll;
        p.paginationComplete = true;
        p.pageCount = 3;
        p.configurationKey = "config";
        for (int64_t i = 0; i < 3; ++i)
            p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { 0, 800.0 * double(i), 1000, 800 } }));
        documents.push_back(DocumentPaginationEntity::create(std::move(p)));
    }
    auto book = BookPaginationEntity::create(true, 0, 1, documents, {}, BookNavigationDirection::leftToRight, false, "config");
    auto state = stage.controller->makeState({ accessoryLoader(1) }, PageLocation(1, 0), {}, *book);
    EXPECT_EQ(state.adornmentStates.at(1).pageLocations, (std::vector<PageLocation> { PageLocation(1, 0), PageLocation(1, 1), PageLocation(1, 2) }))
        << "at the book's first page: no page before it";
    state = stage.controller->makeState({ accessoryLoader(1), accessoryLoader(2) }, PageLocation(1, 2), {}, *book);
    EXPECT_EQ(state.adornmentStates.at(1).pageLocations, (std::vector<PageLocation> { PageLocation(1, 1), PageLocation(1, 2) }));
    EXPECT_EQ(state.adornmentStates.at(2).pageLocations, (std::vector<PageLocation> { PageLocation(2, 0), PageLocation(2, 1) }))
        << "across the document boundary";
    EXPECT_EQ(BookContentAccessoryController::adjacentPageLocation(PageLocation(2, 2), 1, *book), std::nullopt) << "the book's end";
}

TEST(BookContentAccessoryController, ReconcilesControllerSetsWithTheShownDocuments)
{
    AccessoryStage stage;
    auto& journal = stage.factory->journal;
    auto& controller = *stage.controller;
    auto const& book = *stage.h.pagination->book;
    auto one = accessoryLoader(1), two = accessoryLoader(2), three = accessoryLoader(3);
    controller.reconcile(controller.makeState({ one, two }, PageLocation(1, 3), {}, book));
    EXPECT_EQ(journal, (std::vector<std::string> { "make highlight 1", "make note 1", "make accessibility 1", "make highlight 2", "make note 2",
                           "make accessibility 2" }));
    ASSERT_TRUE(controller.lastReconciliation());
    EXPECT_EQ(controller.lastReconciliation()->created, (std::vector<int64_t> { 1, 2 }));

    // An equal state does nothing at all.
    journal.clear();
    auto before = controller.lastReconciliation();
    controller.reconcile(controller.makeState({ one, two }, PageLocation(1, 3), {}, book));
    EXPECT_TRUE(journal.empty());

    // A page turn: document 2 is updated, 3 created, 1 released.
    auto highlightOne = std::weak_ptr<RecordingAdornment>(stage.factory->made.at("highlight 1"));
    stage.factory->made.clear();
    controller.reconcile(controller.makeState({ two, three }, PageLocation(2, 3), {}, book));
    EXPECT_EQ(controller.lastReconciliation()->created, (std::vector<int64_t> { 3 }));
    EXPECT_EQ(controller.lastReconciliation()->updated, (std::vector<int64_t> { 2 }));
    EXPECT_EQ(controller.lastReconciliation()->deleted, (std::vector<int64_t> { 1 }));
    EXPECT_TRUE(highlightOne.expired()) << "the dropped set's controllers are released";
    EXPECT_EQ(controller.controllerSets().at(2).note->adornmentState().pageLocations, (std::vector<PageLocation> { PageLocation(2, 3) }));

    // Taps ask highlight, note, accessibility in turn; the first yes ends it.
    journal.clear();
    std::static_pointer_cast<RecordingAdornment>(controller.controllerSets().at(3).note)->takesTaps = true;
    EXPECT_TRUE(controller.handleTap(3, nullptr, UIRelativePoint(nullptr, OsPoint { 1, 1 }), true));
    EXPECT_EQ(journal, (std::vector<std::string> { "tap highlight 3", "tap note 3" }));
    EXPECT_FALSE(controller.handleTap(9, nullptr, UIRelativePoint(nullptr, OsPoint { 1, 1 }), true));
    EXPECT_EQ(controller.highlightsController(3).get(), static_cast<BookContentHighlightsControlling*>(controller.controllerSets().at(3).highlight.get()));

    // When the factory is gone, the next differing state releases everything.
    stage.factory.reset();
    controller.reconcile(controller.makeState({ two }, PageLocation(2, 1), {}, book));
    EXPECT_TRUE(controller.controllerSets().empty());
    EXPECT_EQ(controller.lastReconciliation()->deleted, (std::vector<int64_t> { 2, 3 }));
}

TEST(BookContentAccessoryController, AFactoryWithoutControllersStillRecordsTheDocument)
{
    AccessoryStage stage;
    stage.factory->makes = false;
    auto& controller = *stage.controller;
    controller.reconcile(controller.makeState({ accessoryLoader(1) }, PageLocation(1, 3), {}, *stage.h.pagination->book));
    ASSERT_EQ(controller.controllerSets().size(), 1u);
    EXPECT_EQ(controller.lastReconciliation()->created, (std::vector<int64_t> { 1 }));
    EXPECT_FALSE(controller.handleTap(1, nullptr, UIRelativePoint(nullptr, OsPoint {}), true));
    EXPECT_EQ(controller.highlightsController(1), nullptr);
}

TEST(BookContentAccessoryController, StaysInertWhenADependencyIsAlreadyGone)
{
    AccessoryStage stage;
    EXPECT_FALSE(stage.controller->isInert());
    auto orphan = BookContentAccessoryController::create({ stage.h.locations, stage.h.controller, stage.h.pagination, stage.factory, {}, {} });
    EXPECT_TRUE(orphan->isInert());
    EXPECT_TRUE(orphan->state().adornmentStates.empty());
}
