#pragma once

#include "AnchorPaginationEntity.h"
#include "BookContentLayoutController.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "ContentLoaderView.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsDispatch.h"
#include "OsPassthroughSubject.h"
#include "OsView.h"
#include "PagePaginationEntity.h"
#include "OsTestSupport.h"
#include "NonPaginatingService.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Fakes for the content layout controller: scripted loaders, a location
// provider and controller, and a pagination of fixed page counts.
namespace LayoutControllerTestSupport {

class FakeContentView : public ContentLoaderView {
public:
    FakeContentView() : m_view(OsView::create({ 0, 0, 400, 600 })) { }
    std::shared_ptr<OsView> view() const override { return m_view; }
    std::optional<OsSize> be_estimatedContentSize() const override { return estimated; }
    std::optional<OsSize> estimated;

private:
    std::shared_ptr<OsView> m_view;
};

class FakeLoader : public ContentLoading {
public:
    FakeLoader() : m_loaded(OsCurrentValueSubject<bool>::create(false)), m_accessory(OsPassthroughSubject<OsVoid>::create()) { }

    OsUUID const& loaderID() const override { return m_id; }
    std::optional<int64_t> ordinal() const override { return m_document ? std::optional<int64_t>(m_document->ordinal()) : std::nullopt; }
    std::shared_ptr<ContentLoadingDocument const> document() const override { return m_document; }
    std::shared_ptr<ContentLoaderView> contentView() const override { return m_document ? view : nullptr; }
    bool contentLoaded() const override { return m_loaded->value(); }
    OsPublisher<bool> contentLoadedPublisher() const override { return m_loaded->eraseToAnyPublisher(); }
    std::vector<OsAnyCancellable>& cancellables() override { return m_cancellables; }
    OsPublisher<OsVoid> accessoryViewBoundsChangedPublisher() const override { return m_accessory->eraseToAnyPublisher(); }

    void load(std::shared_ptr<ContentLoadingDocument const> document, std::shared_ptr<BookContentLayoutProviding>,
        std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BEStyleManaging>, ContentLoadingCompletion completion) override
    {
        m_document = std::move(document);
        ++loads;
        if (holdLoads)
            return;
        // Loads finish later, as a web view's do.
        std::weak_ptr<FakeLoader> weak = std::static_pointer_cast<FakeLoader>(self.lock());
        OsDispatchQueue::main()->async([weak, completion] {
            if (auto loader = weak.lock()) {
                loader->m_loaded->send(true);
                completion(ContentLoadingResult::loaded);
            }
        });
    }
    void reloadDocument(std::shared_ptr<BookContentLayoutProviding>, ContentLoadingCompletion completion) override
    {
        ++reloads;
        if (reloadOutcomes.empty())
            return pendingReloads.push_back(std::move(completion));
        auto outcome = reloadOutcomes.front();
        reloadOutcomes.pop_front();
        if (outcome)
            OsDispatchQueue::main()->async([completion, outcome] { completion(*outcome); });
        else
            pendingReloads.push_back(std::move(completion)); // never answered
    }
    void prepareForReuse() override
    {
        ++preparedForReuse;
        for (auto const& c : m_cancellables)
            c.cancel();
        m_cancellables.clear();
        m_document.reset();
        m_loaded->send(false);
    }
    void move(DocumentRelativePoint to, std::function<void(bool)> completion) override
    {
        moves.push_back(to);
        completion(true);
    }
    void takeSnapshot(std::function<void(OsResult<OsImage>)> completion) override
    {
        if (takesSnapshots)
            return completion(OsImage {});
        completion(OsError("test", 1, "no image"));
    }
    void selectText(std::string const&, std::function<void(OsResult<OsRect>)> completion) override { completion(OsRect { 1, 2, 3, 4 }); }
    std::optional<UIRelativePoint> convertToUI(DocumentRelativePoint const& p) override { return UIRelativePoint { view->view(), p.value }; }
    std::optional<UIRelativeRect> convertToUI(DocumentRelativeRect const& r) override { return UIRelativeRect { view->view(), r.value }; }
    std::optional<DocumentRelativePoint> convertToDocument(UIRelativePoint const& p) override
    {
        return DocumentRelativePoint { DocumentEntityID(ordinal().value_or(0)), p.value };
    }
    void applicationForegroundStateDidChange(BookContentApplicationForegroundState) override { }
    void apply(std::shared_ptr<BEWebViewFactoryStylesheetSet>, std::shared_ptr<BookThemeEntity const>) override { ++styleApplications; }
    bool hostsWebContent() const override { return true; }
    std::optional<std::string> webContentURL() const override { return url; }
    void firstRect(std::string const& cfi, std::function<void(OsResult<OsRect>)> completion) override
    {
        rectRequests.push_back(cfi);
        auto result = rectResults.empty() ? OsResult<OsRect>(OsRect {}) : rectResults.front();
        if (!rectResults.empty())
            rectResults.pop_front();
        OsDispatchQueue::main()->async([completion, result] { completion(result); });
    }
    DocumentRelativeRect adjustToDocumentCoordinateSpace(OsRect rect) const override { return { DocumentEntityID(ordinal().value_or(0)), rect }; }

    std::weak_ptr<ContentLoading> self;
    std::shared_ptr<FakeContentView> view { std::make_shared<FakeContentView>() };
    bool holdLoads { false };
    bool takesSnapshots { false };
    int loads { 0 };
    int reloads { 0 };
    int preparedForReuse { 0 };
    int styleApplications { 0 };
    // Scripted reload answers, in order; an empty entry is never answered.
    // With none scripted, reloads wait in pendingReloads.
    std::deque<std::optional<ContentLoadingOutcome>> reloadOutcomes;
    std::vector<ContentLoadingCompletion> pendingReloads;
    std::vector<DocumentRelativePoint> moves;
    std::optional<std::string> url { "folira://book/ch.xhtml" };
    std::deque<OsResult<OsRect>> rectResults;
    std::vector<std::string> rectRequests;

private:
    OsUUID m_id { OsUUID::random() };
    std::shared_ptr<ContentLoadingDocument const> m_document;
    std::shared_ptr<OsCurrentValueSubject<bool>> m_loaded;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_accessory;
    std::vector<OsAnyCancellable> m_cancellables;
};

class FakeLocations : public LocationProviding, public LocationControlling {
public:
    explicit FakeLocations(Location start) : m_subject(OsCurrentValueSubject<Location>::create(std::move(start))) { }
    Location currentLocation() const override { return m_subject->value(); }
    OsPublisher<Location> currentLocationPublisher() const override { return m_subject->eraseToAnyPublisher(); }
    void setLocation(Location location) { m_subject->send(std::move(location)); }

    std::optional<SpreadPaginationEntity> currentSpread() const override { return spread; }
    std::optional<SpreadPaginationEntity> spread;
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const&, LocationMovement const&) const override { return std::nullopt; }
    void moveTo(std::string const&, double) override { }
    void requestedLocationFulfilled(int64_t ordinal, int64_t page, bool notFound, std::optional<DocumentRelativeRect> rect) override
    {
        fulfilled.push_back({ ordinal, page, notFound, rect });
        setLocation(Location(PageLocation(ordinal, page)));
    }
    struct Fulfilment {
        int64_t ordinal;
        int64_t page;
        bool pageNotFound;
        std::optional<DocumentRelativeRect> rect;
    };
    std::vector<Fulfilment> fulfilled;

private:
    std::shared_ptr<OsCurrentValueSubject<Location>> m_subject;
};

// Pages 1000 points wide, side by side.
inline std::shared_ptr<DocumentPaginationEntity> paginatedDocument(int64_t ordinal, int64_t pages, bool complete = true)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.pageSize = { 1000, 800 };
    p.pageWidthIncludingGutter = 1000;
    p.paginationComplete = complete;
    p.pageCount = pages;
    p.contentSize = { 1000.0 * double(pages), 800 };
    p.configurationKey = "config";
    for (int64_t i = 0; i < pages; ++i)
        p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { 1000.0 * double(i), 0, 1000, 800 } }));
    return DocumentPaginationEntity::create(std::move(p));
}

class FakePagination : public NonPaginatingService {
public:
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    std::shared_ptr<BookPaginationEntity> book;
};

struct Harness {
    explicit Harness(std::vector<int64_t> pageCounts, int64_t columns = 1, BEBookLayoutMode mode = BEBookLayoutMode::paged,
        Location start = Location(PageLocation(1, 0)), bool registerHost = true)
    {
        BookEntity::Properties p;
        p.assetID = "asset";
        BookPaginationEntity::Documents paginated;
        for (size_t i = 0; i < pageCounts.size(); ++i) {
            int64_t ordinal = int64_t(i) + 1;
            p.linearDocuments.push_back(DocumentEntity::create("ch" + std::to_string(ordinal) + ".xhtml", ordinal, false, "id" + std::to_string(ordinal)));
            paginated.push_back(paginatedDocument(ordinal, pageCounts[i]));
        }
        p.allDocuments = p.linearDocuments;
        book = BookEntity::create(p);
        pagination = std::make_shared<FakePagination>();
        pagination->book = BookPaginationEntity::create(true, 0, columns, paginated, {}, BookNavigationDirection::leftToRight, false, "config");
        locations = std::make_shared<FakeLocations>(start);
        layout = std::make_shared<BookContentLayout>();
        layout->layoutMode = mode;
        layout->columns = columns;
        layout->size = { 1000, 800 };
        BookContentLayoutController::Dependencies d;
        d.currentLocationProvider = locations;
        d.currentLocationController = locations;
        d.bookEntity = book;
        d.contentLayoutProvider = layout;
        d.paginationProvider = pagination;
        d.contentLoadingClass = [this](ContentLoading::Services const&) {
            auto loader = std::make_shared<FakeLoader>();
            loader->self = loader;
            made.push_back(loader);
            return loader;
        };
        controller = BookContentLayoutController::create(std::move(d));
        hostView = OsView::create({ 0, 0, 1000, 800 });
        if (registerHost)
            controller->registerBackgroundHostView(hostView);
    }
    std::vector<std::optional<int64_t>> visibleOrdinals() const
    {
        std::vector<std::optional<int64_t>> ordinals;
        for (auto const& loader : controller->currentVisibleContent().loaders)
            ordinals.push_back(loader->ordinal());
        return ordinals;
    }
    std::shared_ptr<FakeLoader> visible(size_t index) const
    {
        return std::static_pointer_cast<FakeLoader>(controller->currentVisibleContent().loaders.at(index));
    }
    std::shared_ptr<FakeLoader> loaderFor(int64_t ordinal) const
    {
        for (auto const& loader : made)
            if (loader->ordinal() == ordinal)
                return loader;
        return nullptr;
    }
    void settle() { OsTestRunMainLoopUntil([] { return false; }, 0.05); }

    std::shared_ptr<BookEntity> book;
    std::shared_ptr<FakePagination> pagination;
    std::shared_ptr<FakeLocations> locations;
    std::shared_ptr<BookContentLayout> layout;
    std::vector<std::shared_ptr<FakeLoader>> made;
    std::shared_ptr<BookContentLayoutController> controller;
    std::shared_ptr<OsView> hostView;
};

} // namespace LayoutControllerTestSupport
