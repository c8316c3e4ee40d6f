#include "BookContentSelectionHighlightController.h"

#include "Location.h"
#include "LocationProviding.h"

#include <algorithm>

std::shared_ptr<BookContentSelectionHighlightController> BookContentSelectionHighlightController::create(
    std::shared_ptr<LocationProviding> const& currentLocationProvider)
{
    auto controller = std::shared_ptr<BookContentSelectionHighlightController>(new BookContentSelectionHighlightController(currentLocationProvider));
    if (currentLocationProvider) {
        std::weak_ptr<BookContentSelectionHighlightController> weakController = controller;
        controller->m_cancellables.push_back(currentLocationProvider->currentLocationPublisher().sink([weakController](Location const& location) {
            if (auto self = weakController.lock())
                self->handleUpdatedCurrentLocation(location);
        }));
    }
    return controller;
}

BookContentSelectionHighlightController::BookContentSelectionHighlightController(std::shared_ptr<LocationProviding> const& provider)
    : m_currentSelections(OsCurrentValueSubject<std::map<std::string, SelectionInfo>>::create({}))
    , m_currentLocationProvider(provider)
    , m_log("com.kestrane.Folira", "BookContentSelectionHighlightController")
{
}

void BookContentSelectionHighlightController::add(SelectionInfo const& selection)
{
    auto selections = m_currentSelections->value();
    selections.insert_or_assign(selection.identifier(), selection);
    m_currentSelections->send(selections);
    m_log.debug("Adding selectionInfo {}", OsPrivate(selection.description()));
}

void BookContentSelectionHighlightController::removeSelection(std::string const& identifier)
{
    auto selections = m_currentSelections->value();
    if (selections.erase(identifier) == 0)
        return;
    m_currentSelections->send(selections);
}

void BookContentSelectionHighlightController::handleUpdatedCurrentLocation(Location const& location)
{
    if (location.hasRequestedLocation())
        return;
    m_log.debug("Received updated currentLocation {}", OsPrivate(location.description()));
    auto snapshot = m_currentSelections->value();
    auto edited = snapshot;
    bool removed = false;
    for (auto const& [identifier, selection] : snapshot) {
        auto provider = m_currentLocationProvider.lock();
        if (!provider || selection.lifecycle() == SelectionInfo::PresentationLifecycle::clientManaged)
            continue;
        auto visible = provider->visiblePageOffsets();
        if (selection.documentOrdinal() == location.documentOrdinal()
            && std::find(visible.begin(), visible.end(), selection.pageOffset()) != visible.end())
            continue;
        m_log.debug("Removing transient selectionInfo {}", OsPrivate(selection.description()));
        edited.erase(identifier);
        removed = true;
    }
    if (removed)
        m_currentSelections->send(edited);
}
