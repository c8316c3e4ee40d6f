#include "HXTransactionQueue.h"

std::shared_ptr<HXTransactionQueue> HXTransactionQueue::newWithOptions(uint64_t options, OsDispatchQueueRef queue)
{
    auto transactionQueue = std::shared_ptr<HXTransactionQueue>(new HXTransactionQueue);
    transactionQueue->m_options = options;
    transactionQueue->m_queue = queue ? queue : OsDispatchQueue::main();
    return transactionQueue;
}

std::shared_ptr<HXTransaction> HXTransactionQueue::newTransactionWithName(std::string name, OsDictionary info,
    std::shared_ptr<OsObject> context, std::shared_ptr<OsObject> originatingSceneController,
    std::optional<OsValue> targetSceneDescriptor) const
{
    return HXTransaction::create(std::move(name), std::move(info), std::move(context),
        std::move(originatingSceneController), std::move(targetSceneDescriptor));
}
