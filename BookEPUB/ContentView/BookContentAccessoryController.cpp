#include "BookContentAccessoryController.h"

#include "BookContentLayoutController.h"
#include "BookContentSelectionHighlightController.h"
#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "LocationProviding.h"
#include "OsClock.h"
#include "OsDispatch.h"
#include "Paginating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <tuple>

namespace {

std::string accessoryOrdinalsText(std::vector<int64_t> const& ordinals)
{
    std::string text = "[";
    for (size_t i = 0; i < ordinals.size(); ++i)
        text += (i ? ", " : "") + std::to_string(ordinals[i]);
    return text + "]";
}

std::string accessoryLocationsText(std::vector<PageLocation> const& locations)
{
    std::string text = "[";
    for (size_t i = 0; i < locations.size(); ++i)
        text += (i ? ", " : "") + locations[i].description();
    return text + "]";
}

// The location triple the subscription compares: page, request pending,
// requested page change.
using AccessoryLocationTriple = std::tuple<PageLocation, bool, bool>;

} // namespace

std::vector<std::shared_ptr<BookContentAccessoryAdornmentControlling>> BookContentAccessoryController::ControllerSet::controllers() const
{
    std::vector<std::shared_ptr<BookContentAccessoryAdornmentControlling>> present;
    if (highlight)
        present.push_back(highlight);
    if (note)
        present.push_back(note);
    if (accessibility)
        present.push_back(accessibility);
    return present;
}

std::shared_ptr<BookContentAccessoryController> BookContentAccessoryController::create(Dependencies dependencies)
{
    auto controller = std::shared_ptr<BookContentAccessoryController>(new BookContentAccessoryController(std::move(dependencies)));
    controller->subscribe();
    return controller;
}

BookContentAccessoryController::BookContentAccessoryController(Dependencies dependencies) : m_dependencies(std::move(dependencies)) { }

void BookContentAccessoryController::subscribe()
{
    auto selections = m_dependencies.selectionHighlightController.lock();
    auto locations = m_dependencies.currentLocationProvider.lock();
    auto layoutController = m_dependencies.contentLayoutController.lock();
    auto pagination = m_dependencies.paginatingService.lock();
    if (!selections || !locations || !layoutController || !pagination)
        return; // inert

    auto triples = locations->currentLocationPublisher()
                       .map([](Location const& location) {
                           return AccessoryLocationTriple { location.pageLocation(), location.hasRequestedLocation(), location.isRequestedPageChange() };
                       })
                       .removeDuplicates();
    auto selectionLists = selections->currentSelectionsPublisher().map([](std::map<std::string, SelectionInfo> const& entries) {
        std::vector<SelectionInfo> list;
        for (auto const& [identifier, info] : entries)
            list.push_back(info);
        return list;
    });
    std::weak_ptr<BookContentAccessoryController> weakSelf = shared_from_this();
    auto log = m_log;
    // The mapping holds the paginating service for the subscription's life.
    m_cancellables.push_back(layoutController->currentVisibleContentPublisher()
                                 .combineLatest(triples, selectionLists)
                                 .filter([log](std::tuple<BookContentLayoutController::PartialContent, AccessoryLocationTriple, std::vector<SelectionInfo>> const& value) {
                                     auto const& [page, requested, pageChange] = std::get<1>(value);
                                     log.debug("Received #stateChange location ({}, {}, {})", page.description(), requested, pageChange);
                                     return !requested || pageChange;
                                 })
                                 .sink([weakSelf, pagination](auto const& value) {
                                     auto self = weakSelf.lock();
                                     if (!self)
                                         return;
                                     if (!OsDispatchQueue::isMainThread())
                                         self->m_log.error("Unexpectedly received value on non-main thread. This class is not thread-safe");
                                     auto book = pagination->bookPaginationEntity();
                                     State state;
                                     if (book)
                                         state = self->makeState(std::get<0>(value).loaders, std::get<0>(std::get<1>(value)), std::get<2>(value), *book);
                                     self->reconcile(std::move(state));
                                 }));
}

std::optional<PageLocation> BookContentAccessoryController::adjacentPageLocation(PageLocation const& location, int64_t offset,
    BookPaginationEntity const& book)
{
    auto spread = book.spreadContaining(location);
    if (!spread)
        return std::nullopt;
    if (offset == 0)
        return location;
    if (offset != 1 && offset != -1) {
        static OsLog const log("com.kestrane.Folira", "BookContentAccessoryController");
        log.fault("The current implementation only supports moving to adjacent locations. If you need to move futher, please update this code");
        std::abort();
    }
    std::vector<PageLocation> pages;
    for (auto const& column : spread->columns)
        if (auto page = column.location())
            pages.push_back(*page);
    auto found = std::find(pages.begin(), pages.end(), location);
    if (found != pages.end()) {
        auto index = found - pages.begin() + offset;
        if (index >= 0 && index < std::ptrdiff_t(pages.size()))
            return pages[size_t(index)];
    }
    auto next = book.spreadOffsetBy(*spread, offset);
    if (!next)
        return std::nullopt;
    return offset > 0 ? next->firstLocation() : next->lastLocation();
}

BookContentAccessoryController::State BookContentAccessoryController::makeState(std::vector<std::shared_ptr<ContentLoading>> const& visibleLoaders,
    PageLocation const& location, std::vector<SelectionInfo> const& selections, BookPaginationEntity const& book) const
{
    std::vector<PageLocation> adorned;
    auto const& documents = book.documents();
    if (!documents.empty()) {
        if (documents.front()->paginationMode() == DocumentPaginationMode::paginated) {
            if (auto spread = book.spreadContaining(location))
                for (auto const& column : spread->columns)
                    if (auto page = column.location())
                        adorned.push_back(*page);
        } else {
            // The page before, this one and the two after it.
            auto next = adjacentPageLocation(location, 1, book);
            for (auto candidate : { adjacentPageLocation(location, -1, book), std::optional<PageLocation>(location), next,
                     next ? adjacentPageLocation(*next, 1, book) : std::nullopt })
                if (candidate && book.spreadContaining(*candidate))
                    adorned.push_back(*candidate);
        }
    }
    std::set<int64_t> ordinals;
    for (auto const& page : adorned)
        ordinals.insert(page.documentOrdinal);
    for (auto const& selection : selections)
        ordinals.insert(selection.documentOrdinal());
    m_log.debug("Handling #stateChange adornmentStateChange for {}", accessoryLocationsText(adorned));

    State state;
    for (int64_t ordinal : ordinals) {
        auto loader = std::find_if(visibleLoaders.begin(), visibleLoaders.end(),
            [ordinal](auto const& candidate) { return candidate && candidate->ordinal() == ordinal; });
        if (loader == visibleLoaders.end())
            continue;
        auto contentView = (*loader)->contentAccessoryView();
        auto peripheralView = (*loader)->peripheralAccessoryView();
        if (!contentView || !peripheralView)
            continue;
        BookContentAdornmentState entry;
        entry.currentLocation = location;
        for (auto const& page : adorned)
            if (page.documentOrdinal == ordinal)
                entry.pageLocations.push_back(page);
        for (auto const& selection : selections)
            if (selection.documentOrdinal() == ordinal)
                entry.selectionHighlights.push_back(selection);
        entry.contentView = contentView;
        entry.peripheralView = peripheralView;
        entry.peripheralLength = (*loader)->peripheralAccessoryLength();
        state.adornmentStates.emplace(ordinal, std::move(entry));
    }
    return state;
}

void BookContentAccessoryController::reconcile(State state)
{
    State previous = std::move(m_state);
    m_state = std::move(state);
    if (previous == m_state)
        return;
    auto start = OsClock::now();
    Reconciliation done;
    auto pagination = m_dependencies.paginatingService.lock();
    auto layoutController = m_dependencies.contentLayoutController.lock();
    auto factory = m_dependencies.accessoryAdornmentFactory.lock();
    if (!pagination || !layoutController || !factory) {
        for (auto const& [ordinal, set] : m_controllerSets)
            done.deleted.push_back(ordinal);
        m_controllerSets.clear();
    } else {
        auto eventHandler = m_dependencies.eventHandler.lock();
        for (auto const& [ordinal, adornment] : m_state.adornmentStates) {
            auto existing = m_controllerSets.find(ordinal);
            if (existing != m_controllerSets.end()) {
                for (auto const& controller : existing->second.controllers())
                    controller->setAdornmentState(adornment);
                done.updated.push_back(ordinal);
                continue;
            }
            ControllerSet set;
            set.highlight = factory->makeHighlightsController(ordinal, pagination, layoutController, eventHandler, adornment);
            if (set.highlight)
                m_log.debug("Adding highlight adornment controller for ordinal: {}", ordinal);
            set.note = factory->makeNotesController(ordinal, pagination, layoutController, eventHandler, adornment);
            if (set.note)
                m_log.debug("Adding note adornment controller for ordinal: {}", ordinal);
            set.accessibility = factory->makeAccessibilityController(ordinal, pagination, layoutController, adornment,
                layoutController->pageNumberProvider(), shared_from_this());
            if (set.accessibility)
                m_log.debug("Adding accessibility controller for ordinal: {}", ordinal);
            m_controllerSets.emplace(ordinal, std::move(set));
            done.created.push_back(ordinal);
        }
        for (auto it = m_controllerSets.begin(); it != m_controllerSets.end();) {
            if (m_state.adornmentStates.count(it->first)) {
                ++it;
                continue;
            }
            done.deleted.push_back(it->first);
            it = m_controllerSets.erase(it);
        }
    }
    double seconds = std::chrono::duration<double>(OsClock::now() - start).count();
    double milliseconds = std::round(seconds * 1'000'000) / 1000;
    m_log.info("updateAccessoryControllers: created: {}, updated: {}, deleted: {} in {}ms", accessoryOrdinalsText(done.created),
        accessoryOrdinalsText(done.updated), accessoryOrdinalsText(done.deleted), milliseconds);
    m_lastReconciliation = std::move(done);
}

bool BookContentAccessoryController::handleTap(int64_t ordinal, std::shared_ptr<OsViewController> const& presentingViewController,
    UIRelativePoint const& point, bool isWithinContent)
{
    auto set = m_controllerSets.find(ordinal);
    if (set == m_controllerSets.end())
        return false;
    for (auto const& controller : set->second.controllers())
        if (controller->handleTapInContainerView(point, presentingViewController, isWithinContent))
            return true;
    return false;
}

std::shared_ptr<BookContentHighlightsControlling> BookContentAccessoryController::highlightsController(int64_t ordinal) const
{
    auto set = m_controllerSets.find(ordinal);
    return set == m_controllerSets.end() ? nullptr : set->second.highlight;
}

void BookContentAccessoryController::applyToAccessibility(int64_t ordinal, ContentLoadingAccessibilityKeys const& keys)
{
    auto layoutController = m_dependencies.contentLayoutController.lock();
    auto loader = layoutController ? layoutController->contentLoader(ordinal) : nullptr;
    if (loader)
        loader->updateAccessibilityValue(keys);
}
