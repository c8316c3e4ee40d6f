#include "ContentMessageMediator.h"

namespace {

template<class Handler> void replaceIfGiven(std::weak_ptr<Handler>& stored, std::weak_ptr<Handler> const& given)
{
    // An empty weak pointer that never referred to anything means "absent".
    std::weak_ptr<Handler> empty;
    if (given.owner_before(empty) || empty.owner_before(given))
        stored = given;
}

}

void ContentMessageMediator::updateHandlers(std::weak_ptr<WebContentMessageHandler> webMessageHandler,
    std::weak_ptr<ContentEventHandler> eventHandler, std::weak_ptr<ContentNavigationEventHandler> navigationEventHandler,
    std::weak_ptr<ContentCitationHandler> citationHandler, std::weak_ptr<ContentAlertHandler> alertHandler)
{
    replaceIfGiven(m_webMessageHandler, webMessageHandler);
    replaceIfGiven(m_eventHandler, eventHandler);
    replaceIfGiven(m_navigationEventHandler, navigationEventHandler);
    replaceIfGiven(m_citationHandler, citationHandler);
    replaceIfGiven(m_alertHandler, alertHandler);
}
