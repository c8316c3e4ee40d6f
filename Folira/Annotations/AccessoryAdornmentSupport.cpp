#include "AccessoryAdornmentSupport.h"

#include "BookContentLayoutController.h"
#include "BookThemeEntity.h"
#include "OsDispatch.h"
#include "OsPassthroughSubject.h"
#include "OsView.h"
#include "Paginating.h"
#include "ReadingSettingsProviding.h"

#include <cmath>

namespace AccessoryAdornmentSupport {

OsRect converted(UIRelativeRect const& rect, OsView const& view)
{
    if (!rect.base || rect.base.get() == &view)
        return rect.value;
    return rect.base->convertRectToView(rect.value, &view);
}

OsPoint converted(UIRelativePoint const& point, OsView const& view)
{
    if (!point.base || point.base.get() == &view)
        return point.value;
    return point.base->convertPointToView(point.value, &view);
}

std::optional<OsRect> rectInView(BookContentLayoutController const* layout, DocumentRelativeRect const& rect, OsView const& view)
{
    if (!layout)
        return std::nullopt;
    auto inUI = layout->convertToUI(rect);
    if (!inUI)
        return std::nullopt;
    return converted(*inUI, view);
}

double elapsedMilliseconds(OsTimePoint start)
{
    double seconds = std::chrono::duration<double>(OsClock::now() - start).count();
    return std::round(seconds * 1'000'000) / 1000;
}

void coalesceOnMainQueue(std::vector<OsPublisher<OsVoid>> const& publishers, std::function<void()> action,
    std::vector<OsAnyCancellable>& cancellables)
{
    auto merged = OsPassthroughSubject<OsVoid>::create();
    for (auto const& publisher : publishers)
        cancellables.push_back(publisher.sink([merged](OsVoid const&) { merged->send(OsVoid {}); }));
    cancellables.push_back(merged->eraseToAnyPublisher()
            .debounce(std::chrono::nanoseconds(1), OsDispatchQueue::main())
            .sink([action](OsVoid const&) { action(); }));
}


void followThemeAndDocumentChanges(ReadingSettingsProviding* readingSettingsProvider, Paginating* paginatingService,
    BookContentLayoutController* contentLayoutController, int64_t documentOrdinal, std::function<void(BookThemeEntity const&)> applyTheme,
    std::function<void()> redraw, std::vector<OsAnyCancellable>& cancellables)
{
    if (readingSettingsProvider) {
        cancellables.push_back(readingSettingsProvider->currentThemePublisher()
                .dropFirst()
                .receiveOn(OsDispatchQueue::main())
                .sink([applyTheme](BookThemeEntity const& theme) { applyTheme(theme); }));
        applyTheme(readingSettingsProvider->currentTheme());
    }
    std::vector<OsPublisher<OsVoid>> triggers;
    if (paginatingService) {
        triggers.push_back(paginatingService->documentPaginationCompletedPublisher(documentOrdinal));
        triggers.push_back(paginatingService->documentHighlightsChangedPublisher(documentOrdinal));
    }
    if (contentLayoutController)
        triggers.push_back(contentLayoutController->accessoryViewBoundsChangedPublisher(documentOrdinal));
    coalesceOnMainQueue(triggers, std::move(redraw), cancellables);
}

}
