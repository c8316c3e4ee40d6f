#include "BookReaderInteractionManager.h"

#include "OsDispatch.h"
#include "OsView.h"

std::shared_ptr<BookReaderIntentInteraction> BookReaderIntentInteraction::create(std::string intentType, Perform perform)
{
    auto interaction = std::shared_ptr<BookReaderIntentInteraction>(new BookReaderIntentInteraction);
    interaction->m_intentType = std::move(intentType);
    interaction->m_perform = std::move(perform);
    return interaction;
}

void BookReaderIntentInteraction::perform(std::shared_ptr<OsObject> const& intent) const
{
    if (m_perform)
        m_perform(intent);
}

std::shared_ptr<BookReaderInteractionManager> BookReaderInteractionManager::create(std::weak_ptr<OsResponder> responder, std::shared_ptr<OsView> view,
    State state)
{
    auto manager = std::shared_ptr<BookReaderInteractionManager>(new BookReaderInteractionManager);
    manager->m_responder = std::move(responder);
    manager->m_view = std::move(view);
    manager->m_state = std::move(state);
    manager->updateInteractions();
    return manager;
}

BookReaderInteractionManager::~BookReaderInteractionManager()
{
    // Release may come from any thread: the view is touched on the main queue.
    std::weak_ptr<OsView> view = m_view;
    auto interactions = m_interactionsStorage;
    OsDispatchQueue::main()->async([view, interactions] {
        auto target = view.lock();
        if (!target)
            return;
        for (auto const& interaction : interactions)
            target->removeInteraction(interaction);
    });
}

void BookReaderInteractionManager::setView(std::shared_ptr<OsView> view)
{
    if (view == m_view)
        return;
    auto previous = std::exchange(m_view, std::move(view));
    move(previous, m_interactionsStorage);
}

void BookReaderInteractionManager::setState(State state)
{
    if (state == m_state)
        return;
    m_state = std::move(state);
    updateInteractions();
}

void BookReaderInteractionManager::updateInteractions()
{
    auto weak = weakAs<BookReaderInteractionManager>();
    auto performer = [weak](std::shared_ptr<OsObject> const& intent) {
        // The system performs intents on the main actor.
        if (auto self = weak.lock())
            self->perform(intent);
    };
    std::vector<std::shared_ptr<BookReaderIntentInteraction>> interactions {
        BookReaderIntentInteraction::create("BookReaderNavigatePagesIntent", performer),
        BookReaderIntentInteraction::create("BookReaderChangePageNavigationIntent", performer),
    };
    if (m_state.isThemingSupported)
        interactions.push_back(BookReaderIntentInteraction::create("BookReaderChangeThemeIntent", performer));
    auto previous = std::exchange(m_interactionsStorage, std::move(interactions));
    move(m_view, previous);
}

void BookReaderInteractionManager::move(std::shared_ptr<OsView> const& previousView,
    std::vector<std::shared_ptr<BookReaderIntentInteraction>> const& previous)
{
    if (previousView) {
        m_log.notice("Removing {} Link interactions from {}", int64_t(previous.size()), OsPrivate(previousView->className()));
        for (auto const& interaction : previous)
            previousView->removeInteraction(interaction);
    }
    if (m_view) {
        m_log.notice("Adding {} interactions to {}", int64_t(m_interactionsStorage.size()), OsPrivate(m_view->className()));
        for (auto const& interaction : m_interactionsStorage)
            m_view->addInteraction(interaction);
    }
}

void BookReaderInteractionManager::perform(std::shared_ptr<OsObject> const& intent)
{
    m_log.notice("Performing {}", OsPrivate(intent ? intent->className() : std::string("nil")));
    auto responder = this->responder();
    std::optional<std::string> action;
    std::shared_ptr<OsObject> sender = intent;
    if (auto navigate = std::dynamic_pointer_cast<BookReaderNavigatePagesIntent>(intent)) {
        switch (navigate->direction) {
        case BookReaderNavigatePagesIntent::Direction::next: action = "folira_pageForward:"; break;
        case BookReaderNavigatePagesIntent::Direction::previous: action = "folira_pageBackward:"; break;
        }
    } else if (auto scrolling = std::dynamic_pointer_cast<BookReaderChangePageNavigationIntent>(intent)) {
        action = scrolling->action();
    } else if (auto theme = std::dynamic_pointer_cast<BookReaderChangeThemeIntent>(intent)) {
        action = theme->actionSelector();
        sender = theme->themeIDProvider();
    }
    sendAction(action, responder, sender);
}

void BookReaderInteractionManager::sendAction(std::optional<std::string> const& action, std::shared_ptr<OsResponder> const& from,
    std::shared_ptr<OsObject> const& sender) const
{
    if (!action) {
        m_log.error("Missing action");
        return;
    }
    auto target = from ? from->targetForActionWithSender(*action, sender) : nullptr;
    auto handler = target ? target->handlerForAction(*action) : OsActionHandler();
    if (!handler) {
        m_log.error("Unable to find target for action: {}", OsPrivate(*action));
        return;
    }
    handler(sender);
}
