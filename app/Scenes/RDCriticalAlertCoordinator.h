#pragma once

#include "GZAssertion.h"

#include "OsDispatch.h"
#include "OsObject.h"

#include <functional>
#include <mutex>

// Lets work that would put up an alert wait while a critical alert is on
// screen. Holds may be taken and released on any thread; deferred blocks run
// on the main queue, immediate ones on the caller's thread.
class RDCriticalAlertCoordinator : public OsObject {
public:
    static std::shared_ptr<RDCriticalAlertCoordinator> create();

    std::shared_ptr<GZAssertion> criticalAlertCoordinatorHoldPresentingCriticalAlertAssertion();
    bool criticalAlertCoordinatorIsPresentingCriticalAlert();
    void invokeAfterCriticalAlertDismisses(std::function<void()>);

private:
    RDCriticalAlertCoordinator() = default;
    OsDispatchQueueRef m_queue;
    std::shared_ptr<OsDispatchGroup> m_group;
    uint64_t m_holdCriticalAlertCount { 0 };
};

class RDCriticalAlertAssertion : public OsObject, public GZAssertion {
public:
    static std::shared_ptr<RDCriticalAlertAssertion> create(std::function<void()> assertionIsInvalidBlock);
    ~RDCriticalAlertAssertion() override;
    void invalidate() override;

private:
    RDCriticalAlertAssertion() = default;
    std::mutex m_lock;
    std::function<void()> m_assertionIsInvalidBlock;
};
