#include "BookActionMediator.h"

#include "CurrentLocationController.h"
#include "LocationControlling.h"

std::shared_ptr<BookActionMediator> BookActionMediator::create(std::shared_ptr<LocationControlling> locationController,
    CurrentPageNumber currentPageNumber, Flip flip)
{
    std::shared_ptr<BookActionMediator> mediator(new BookActionMediator(locationController, std::move(currentPageNumber), std::move(flip)));
    if (auto current = std::dynamic_pointer_cast<CurrentLocationController>(locationController))
        current->setBookActionMediator(mediator);
    return mediator;
}

BookActionMediator::BookActionMediator(std::shared_ptr<LocationControlling> locationController, CurrentPageNumber currentPageNumber, Flip flip)
    : m_locationController(std::move(locationController))
    , m_currentPageNumber(std::move(currentPageNumber))
    , m_flip(std::move(flip))
{
}

void BookActionMediator::jumpToPageNumber(int64_t pageNumber)
{
    int64_t current = m_currentPageNumber ? m_currentPageNumber() : 0;
    int64_t distance = pageNumber - current;
    if (distance == 0)
        return;
    if (distance == 1 || distance == -1) {
        if (m_locationController)
            m_locationController->move(distance > 0 ? LocationMovement::spreadForward : LocationMovement::spreadBackward);
        return;
    }
    if (m_flip)
        m_flip(current, pageNumber);
}
