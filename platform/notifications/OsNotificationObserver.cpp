#include "OsNotificationObserver.h"

std::shared_ptr<OsNotificationObserver> OsNotificationObserver::create(uint64_t identifier)
{
    return std::shared_ptr<OsNotificationObserver>(new OsNotificationObserver(identifier));
}
