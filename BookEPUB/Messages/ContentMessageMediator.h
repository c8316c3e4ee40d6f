#pragma once

#include <memory>

class WebContentMessageHandler;
class ContentEventHandler;
class ContentNavigationEventHandler;
class ContentCitationHandler;
class ContentAlertHandler;

// Routes the content scripts' messages of every loader of one open book to
// its handlers. Handlers are held weakly; an update with a handler absent
// leaves the stored one.
class ContentMessageMediator {
public:
    ContentMessageMediator() = default;

    void updateHandlers(std::weak_ptr<WebContentMessageHandler> webMessageHandler, std::weak_ptr<ContentEventHandler> eventHandler,
        std::weak_ptr<ContentNavigationEventHandler> navigationEventHandler, std::weak_ptr<ContentCitationHandler> citationHandler,
        std::weak_ptr<ContentAlertHandler> alertHandler);

    std::shared_ptr<WebContentMessageHandler> webMessageHandler() const { return m_webMessageHandler.lock(); }
    std::shared_ptr<ContentEventHandler> eventHandler() const { return m_eventHandler.lock(); }
    std::shared_ptr<ContentNavigationEventHandler> navigationEventHandler() const { return m_navigationEventHandler.lock(); }
    std::shared_ptr<ContentCitationHandler> citationHandler() const { return m_citationHandler.lock(); }
    std::shared_ptr<ContentAlertHandler> alertHandler() const { return m_alertHandler.lock(); }

private:
    std::weak_ptr<WebContentMessageHandler> m_webMessageHandler;
    std::weak_ptr<ContentEventHandler> m_eventHandler;
    std::weak_ptr<ContentNavigationEventHandler> m_navigationEventHandler;
    std::weak_ptr<ContentCitationHandler> m_citationHandler;
    std::weak_ptr<ContentAlertHandler> m_alertHandler;
};
