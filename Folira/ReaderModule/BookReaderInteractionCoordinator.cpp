#include "BookReaderInteractionCoordinator.h"

#include "OsBundle.h"
#include "OsViewController.h"
#include "OsWindow.h"

std::shared_ptr<BookReaderInteractionCoordinator> BookReaderInteractionCoordinator::initWithWindow(std::shared_ptr<OsWindow> window)
{
    auto coordinator = std::shared_ptr<BookReaderInteractionCoordinator>(new BookReaderInteractionCoordinator);
    coordinator->m_assetViewControllerTracker = WindowIntaroAssetViewControllerTracker::create();
    coordinator->m_assetViewControllerTracker->start();
    coordinator->m_intaroInfoTracker = IntaroAssetViewControllerInfoTracker::create();
    coordinator->m_interactionManager = BookReaderInteractionManager::create({}, nullptr, {});

    // The coordinator owns both subscriptions, so a raw back pointer is safe.
    auto* self = coordinator.get();
    std::shared_ptr<OsViewController> previous;
    coordinator->m_assetViewControllerTask = coordinator->m_assetViewControllerTracker->assetViewControllerPublisher().sink(
        [self, previous](std::shared_ptr<OsViewController> const& controller) mutable {
            self->m_interactionManager->setResponder(controller);
            self->m_interactionManager->setView(controller ? controller->viewIfLoaded() : nullptr);
            self->m_intaroInfoTracker->setTrackedViewController(controller, previous);
            previous = controller;
        });
    coordinator->m_intaroInfoTask = coordinator->m_intaroInfoTracker->infoPublisher().sink(
        [self](std::optional<HXIntaroAssetViewControllerInfo> const& info) { self->m_interactionManager->setState(stateFromInfo(info)); });
    coordinator->m_assetViewControllerTracker->setWindow(std::move(window));
    return coordinator;
}

BookReaderInteractionManager::State BookReaderInteractionCoordinator::stateFromInfo(std::optional<HXIntaroAssetViewControllerInfo> const& info)
{
    BookReaderInteractionManager::State state;
    if (!info)
        return state;
    if (!info->assetID.empty()) {
        auto text = [](std::string const& value) { return value.empty() ? std::nullopt : std::optional<std::string>(value); };
        state.bookEntity = BookAppEntity { info->assetID, text(info->title), text(info->author) };
    }
    state.isThemingSupported = info->supportsTheming;
    return state;
}

std::string BookReaderInteractionCoordinator::turnPageIntentTitle()
{
    // The title of the intent that turns pages in the currently open book.
    return OsBundle::mainBundle()->localizedString("Turn Page", "");
}
