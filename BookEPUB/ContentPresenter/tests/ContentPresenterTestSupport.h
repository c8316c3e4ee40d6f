#pragma once

#include "AnnotationProviding.h"
#include "BookContentInteractor.h"
#include "BookContentRouter.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "ChromeStateController.h"
#include "DocumentEntity.h"
#include "HistoryEntity.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "ReadingSettingsProviding.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Turns and drags as the page-turn controller received them.
struct TPPageTurns : PageTurnControlling {
    struct Turn {
        LocationMovement movement;
        bool animated;
    };
    std::vector<Turn> turns;
    std::vector<std::string> drags;
    std::shared_ptr<OsCurrentValueSubject<PageMovementState>> state { OsCurrentValueSubject<PageMovementState>::create({}) };

    void setCollaborator(std::weak_ptr<void>) override { }
    PageMovementState movementState() const override { return state->value(); }
    OsPublisher<PageMovementState> movementStatePublisher() const override { return state->eraseToAnyPublisher(); }
    void turn(LocationMovement const& movement, bool animated) override { turns.push_back({ movement, animated }); }
    void turn(SpreadPaginationEntity const&, bool) override { }
    void beginDrag(OsPoint, OsPoint) override { drags.push_back("begin"); }
    void updateDrag(OsPoint, OsPoint) override { drags.push_back("update"); }
    void endDrag(OsPoint, OsPoint, bool success) override { drags.push_back(success ? "end:success" : "end:fail"); }
};

// The current location, and the moves and reports the location controller got.
struct TPLocations : LocationProviding, LocationControlling {
    std::shared_ptr<OsCurrentValueSubject<Location>> location { OsCurrentValueSubject<Location>::create(Location(PageLocation(1, 0))) };
    std::shared_ptr<OsCurrentValueSubject<CFIRange>> range { OsCurrentValueSubject<CFIRange>::create(CFIRange {}) };
    std::set<std::string> knownHrefs;
    std::vector<std::string> moves;
    std::vector<PageLocation> updates;
    bool resume { false };
    bool hasConfigurationChangeResumeLocation() const override { return resume; }
    void setHasResume(bool value) { resume = value; }

    Location currentLocation() const override { return location->value(); }
    OsPublisher<Location> currentLocationPublisher() const override { return location->eraseToAnyPublisher(); }
    CFIRange currentVisibleCFIRange() const override { return range->value(); }
    OsPublisher<CFIRange> currentVisibleCFIRangePublisher() const override { return range->eraseToAnyPublisher(); }

    std::optional<SpreadPaginationEntity> currentSpread() const override { return std::nullopt; }
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const&, LocationMovement const&) const override { return std::nullopt; }
    void moveTo(std::string const& cfi, double) override { moves.push_back("cfi:" + cfi); }
    void requestedLocationFulfilled(int64_t, int64_t, bool, std::optional<DocumentRelativeRect>) override { }
    void updateLocation(PageLocation const& page, std::optional<DocumentRelativePoint> const&, bool) override { updates.push_back(page); }
    void moveToPageNumber(int64_t number) override { moves.push_back("page:" + std::to_string(number)); }
    void moveToSearchResult(BESearchResult const& result) override { moves.push_back("result:" + std::to_string(result.ordinal()) + ":" + std::to_string(result.pageOffset())); }
    OsStatus moveToHref(std::string const& href) override
    {
        if (!knownHrefs.count(href))
            return OsError("test", 1, "unknown href");
        moves.push_back("href:" + href);
        return {};
    }
};

// Every request the reader host received, by name.
struct TPHost : BookContentRouterRequestHandler {
    std::vector<std::string> calls;
    std::optional<bool> frameAnswer;
    void present(std::shared_ptr<OsViewController> const& controller, std::function<void()> completion) override
    {
        calls.push_back("present");
        presented.push_back(controller);
        if (completion)
            completion();
    }
    void presentAdaptively(std::shared_ptr<OsViewController> const&, std::function<void()>) override { calls.push_back("presentAdaptively"); }
    void showTableOfContents(OsURL const& url, std::shared_ptr<BookEntityType const> const&) override { calls.push_back("toc:" + url.absoluteString()); }
    void showFootnote(std::optional<OsURL> const&, std::optional<std::string> const& html, std::optional<std::string> const&,
        std::optional<std::string> const&, double zoomScale, std::shared_ptr<BookEntityType const> const&, std::optional<OsRect>) override
    {
        calls.push_back("footnote:" + html.value_or("") + "@" + std::to_string(zoomScale));
    }
    void showExpandedContent(OsURL const& url, std::shared_ptr<BookEntityType const> const&) override { calls.push_back("expanded:" + url.absoluteString()); }
    void showModelPreview(std::string const& source, std::optional<std::string> const&, std::optional<OsURL> const&, std::optional<OsRect>) override
    {
        calls.push_back("model:" + source);
    }
    void showExpandedImage(std::string const& src, std::optional<std::string> const&, std::shared_ptr<BookEntityType const> const&,
        std::optional<OsRect>) override
    {
        calls.push_back("image:" + src);
    }
    void showExpandedHTML(std::string const& html, std::optional<std::string> const&, OsSize, double, std::optional<OsURL> const&,
        std::shared_ptr<BookEntityType const> const&, std::optional<OsRect> sourceRect) override
    {
        calls.push_back(std::string("html:") + html + (sourceRect ? "+rect" : ""));
    }
    void handleExternalLoadRequest(OsURL const& url, bool) override { calls.push_back("external:" + url.absoluteString()); }
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& url, std::function<void(bool)> completion) override
    {
        calls.push_back("frame:" + url.absoluteString());
        if (frameAnswer)
            completion(*frameAnswer);
    }
    void didChangeBookmark(bool added) override { calls.push_back(added ? "bookmark:added" : "bookmark:removed"); }
    void contentViewWillAddBookmark() override { calls.push_back("willAddBookmark"); }
    void contentViewDidShowBookmarkAnimation() override { calls.push_back("didShowBookmarkAnimation"); }
    void presentTranslation(std::string const& text, std::shared_ptr<OsView> const&, OsRect, std::function<void()>) override
    {
        calls.push_back("translation:" + text);
    }
    std::vector<std::shared_ptr<OsViewController>> presented;
};

struct TPReadingSettings : ReadingSettingsProviding {
    bool bothMargins { false };
    PageTurnStyle style { PageTurnStyle::curl };
    float size { 1.25f };
    std::shared_ptr<OsCurrentValueSubject<float>> sizes { OsCurrentValueSubject<float>::create(1.0f) };
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> themes { OsCurrentValueSubject<BookThemeEntity>::create(BookThemeEntity {}) };
    bool bothMarginsAdvance() const override { return bothMargins; }
    BookThemeEntity currentTheme() const override { return themes->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return themes->eraseToAnyPublisher(); }
    float fontSize() const override { return size; }
    OsPublisher<float> fontSizePublisher() const override { return sizes->eraseToAnyPublisher(); }
    PageTurnStyle pageTurnStyle() const override { return style; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return OsPublisher<PageTurnStyle>().prepend(style); }
};

struct TPAnnotations : AnnotationProviding {
    std::vector<std::string> calls;
    std::optional<std::string> nextIdentifier { "new-highlight" };
    AnnotationStyle current { AnnotationStyle::pink };
    std::shared_ptr<BookAnnotationEntity> bookAnnotationEntity() const override { return nullptr; }
    OsPublisher<AnnotationChange<AnnotationEntity>> bookmarkChangePublisher() const override { return {}; }
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightChangePublisher() const override { return {}; }
    void upgradeAnnotationCFILocations(std::map<std::string, std::string> const&) override { }
    AnnotationStyle currentHighlightStyle() const override { return current; }
    void highlight(std::string const& cfi, std::string const& text, std::string const&, AnnotationStyle style,
        std::function<void(std::optional<std::string>)> completion) override
    {
        calls.push_back("highlight:" + cfi + ":" + text + ":" + std::to_string(int(style)));
        completion(nextIdentifier);
    }
    void deleteAnnotationsWithUUIDs(std::vector<std::string> const& ids) override
    {
        std::string joined;
        for (auto const& id : ids)
            joined += (joined.empty() ? "" : ",") + id;
        calls.push_back("delete:" + joined);
    }
    void changeAnnotationStyle(std::string const& id, AnnotationStyle style) override { calls.push_back("style:" + id + ":" + std::to_string(int(style))); }
    void updateDefaultHighlight(AnnotationStyle style) override { calls.push_back("default:" + std::to_string(int(style))); }
};

struct TPChrome : ChromeStateController {
    int toggles { 0 };
    void toggle() override { ++toggles; }
};

struct TPBookProvider : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

inline std::shared_ptr<BookEntity> tpBook(PageProgressDirection direction = PageProgressDirection::leftToRight, std::vector<int64_t> ordinals = { 1, 2, 3 })
{
    BookEntity::Properties p;
    p.assetID = "tp-book";
    p.title = "Presenter fixture";
    p.baseURL = *OsURL::parse("folira://tp-book/");
    p.pageProgressionDirection = direction;
    p.tocHref = "toc.xhtml";
    for (auto ordinal : ordinals) {
        auto document = DocumentEntity::create("ch" + std::to_string(ordinal) + ".xhtml", ordinal, false, "id" + std::to_string(ordinal));
        p.linearDocuments.push_back(document);
        p.allDocuments.push_back(document);
    }
    return BookEntity::create(std::move(p));
}

inline std::shared_ptr<BookContentLayout> tpLayout(double width, double gutter, BEBookLayoutMode mode = BEBookLayoutMode::paged)
{
    auto layout = std::make_shared<BookContentLayout>();
    layout->layoutMode = mode;
    layout->size = { width, 800 };
    layout->gutter = gutter;
    return layout;
}

#include "NonPaginatingService.h"

// What the pagination service was asked to do.
struct TPPagination : NonPaginatingService {
    std::shared_ptr<BookPaginationEntity> book;
    std::shared_ptr<BookContentLayoutProviding> layout;
    std::vector<std::string> calls;
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    std::shared_ptr<BookContentLayoutProviding> contentLayout() const override { return layout; }
    void update(std::shared_ptr<BookContentLayoutProviding> configuration) override
    {
        calls.push_back("update:" + (configuration ? configuration->key() : std::string()));
    }
    void forceRepaginate() override { calls.push_back("force"); }
    void forceRepagination(std::string const& assetID) override { calls.push_back("forceAsset:" + assetID); }
    void paginate(std::vector<int64_t> const& ordinals, std::function<void()> completion) override
    {
        std::string list;
        for (auto ordinal : ordinals)
            list += (list.empty() ? "" : ",") + std::to_string(ordinal);
        calls.push_back("paginate:" + list);
        if (completion)
            completion();
    }
    void insert(HistoryEntity const& entity, Location const& location) override
    {
        calls.push_back("insert:" + location.pageLocation().stringValue());
    }
};

struct TPInteractor {
    std::shared_ptr<TPPageTurns> turns { std::make_shared<TPPageTurns>() };
    std::shared_ptr<TPLocations> locations { std::make_shared<TPLocations>() };
    std::shared_ptr<TPChrome> chrome { std::make_shared<TPChrome>() };
    std::shared_ptr<TPReadingSettings> settings { std::make_shared<TPReadingSettings>() };
    std::shared_ptr<TPAnnotations> annotations { std::make_shared<TPAnnotations>() };
    std::shared_ptr<TPBookProvider> books { std::make_shared<TPBookProvider>() };
    std::shared_ptr<TPPagination> pagination { std::make_shared<TPPagination>() };
    std::shared_ptr<BookContentDataManager> dataManager;
    std::shared_ptr<BookContentInteractor> interactor;

    explicit TPInteractor(std::shared_ptr<BookContentLayoutProviding> layout, PageProgressDirection direction = PageProgressDirection::leftToRight)
    {
        books->book = tpBook(direction);
        dataManager = std::make_shared<BookContentDataManager>(books, pagination);
        BookContentInteractor::Dependencies d;
        d.dataManager = dataManager;
        d.currentLocationProvider = locations;
        d.currentLocationController = locations;
        d.chromeStateController = chrome;
        d.pageTurnController = turns;
        d.initialContentLayoutProvider = std::move(layout);
        d.readingSettingsProvider = settings;
        d.annotationProviderService = annotations;
        interactor = BookContentInteractor::create(std::move(d));
    }
};
