#pragma once

#include "HXTransaction.h"
#include "OsDispatch.h"

// Makes the user transactions of one owner; transactions are meant to be
// carried out on the queue it was created with.
class HXTransactionQueue : public OsObject {
public:
    static std::shared_ptr<HXTransactionQueue> newWithOptions(uint64_t options, OsDispatchQueueRef queue);

    uint64_t options() const { return m_options; }
    OsDispatchQueueRef queue() const { return m_queue; }

    std::shared_ptr<HXTransaction> newTransactionWithName(std::string name, OsDictionary info,
        std::shared_ptr<OsObject> context, std::shared_ptr<OsObject> originatingSceneController,
        std::optional<OsValue> targetSceneDescriptor) const;

private:
    HXTransactionQueue() = default;
    uint64_t m_options { 0 };
    OsDispatchQueueRef m_queue;
};
