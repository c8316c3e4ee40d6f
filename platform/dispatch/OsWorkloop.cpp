#include "OsDispatchPrivate.h"

OsDispatchQueueRef OsWorkloop::create(std::string label, OsQoSClass qos)
{
    auto impl = std::make_unique<OsSerialQueueImpl>(nullptr, std::move(label), qos, OsSerialQueueImpl::Binding::Thread);
    auto* serial = impl.get();
    auto queue = OsDispatchQueueAccess::make(std::move(impl));
    serial->startWorkloopThread();
    return queue;
}
