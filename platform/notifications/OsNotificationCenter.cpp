#include "OsNotificationCenter.h"

#include "OsOperationQueue.h"

#include <algorithm>

struct OsNotificationCenter::Impl {
    struct Entry {
        uint64_t identifier { 0 };
        std::optional<std::string> name;
        // The object filter: compared by address, and only while it lives,
        // so a new object at a dead one's address never matches.
        bool filtersObject { false };
        OsObject const* objectAddress { nullptr };
        std::weak_ptr<OsObject> object;
        std::shared_ptr<OsOperationQueue> operationQueue;
        OsDispatchQueueRef dispatchQueue;
        Block block;
        std::shared_ptr<OsNotificationObserver> token;
        // Target observers.
        void const* targetAddress { nullptr };
        std::weak_ptr<void const> target;

        bool matches(OsNotification const& notification) const
        {
            if (name && *name != notification.name)
                return false;
            if (filtersObject && (notification.object.get() != objectAddress || object.expired()))
                return false;
            return true;
        }
        bool isTargetGone() const { return targetAddress && target.expired(); }
    };

    std::mutex lock;
    std::vector<std::shared_ptr<Entry>> entries;
    uint64_t nextIdentifier { 1 };

    std::shared_ptr<Entry> makeEntry(std::optional<std::string> name, std::shared_ptr<OsObject> const& object, Block block)
    {
        auto entry = std::make_shared<Entry>();
        entry->name = std::move(name);
        if (object) {
            entry->filtersObject = true;
            entry->objectAddress = object.get();
            entry->object = object;
        }
        entry->block = std::move(block);
        return entry;
    }

    OsNotificationObserverRef add(std::shared_ptr<Entry> entry)
    {
        std::lock_guard guard(lock);
        entry->identifier = nextIdentifier++;
        entry->token = OsNotificationObserver::create(entry->identifier);
        entries.push_back(entry);
        return entry->token;
    }

    static void deliver(std::shared_ptr<Entry> const& entry, OsNotification const& notification)
    {
        auto run = [&] {
            // Removed while the post was on its way: not called any more.
            if (entry->token->isActive())
                entry->block(notification);
        };
        if (auto const& queue = entry->operationQueue) {
            bool onQueue = OsOperationQueue::currentQueue() == queue
                || (queue == OsOperationQueue::mainQueue() && OsDispatchQueue::isMainThread());
            if (onQueue) {
                run();
            } else {
                auto operation = OsBlockOperation::create(run);
                queue->addOperations({ operation }, true);
            }
        } else if (auto const& dispatchQueue = entry->dispatchQueue) {
            bool onQueue = dispatchQueue->isCurrent() || (dispatchQueue == OsDispatchQueue::main() && OsDispatchQueue::isMainThread());
            if (onQueue)
                run();
            else
                dispatchQueue->sync(run);
        } else {
            run();
        }
    }
};

OsNotificationCenter::OsNotificationCenter()
    : m_impl(std::make_unique<Impl>())
{
}

OsNotificationCenter::~OsNotificationCenter() = default;

std::shared_ptr<OsNotificationCenter> OsNotificationCenter::defaultCenter()
{
    static auto const center = create();
    return center;
}

std::shared_ptr<OsNotificationCenter> OsNotificationCenter::create()
{
    return std::shared_ptr<OsNotificationCenter>(new OsNotificationCenter);
}

OsNotificationObserverRef OsNotificationCenter::addObserverForName(std::optional<std::string> name,
    std::shared_ptr<OsObject> const& object, std::shared_ptr<OsOperationQueue> const& queue, Block block)
{
    auto entry = m_impl->makeEntry(std::move(name), object, std::move(block));
    entry->operationQueue = queue;
    return m_impl->add(std::move(entry));
}

OsNotificationObserverRef OsNotificationCenter::addObserverForName(std::optional<std::string> name,
    std::shared_ptr<OsObject> const& object, OsDispatchQueueRef const& queue, Block block)
{
    auto entry = m_impl->makeEntry(std::move(name), object, std::move(block));
    entry->dispatchQueue = queue;
    return m_impl->add(std::move(entry));
}

OsNotificationObserverRef OsNotificationCenter::addObserverForName(std::optional<std::string> name,
    std::shared_ptr<OsObject> const& object, std::nullptr_t, Block block)
{
    return m_impl->add(m_impl->makeEntry(std::move(name), object, std::move(block)));
}

void OsNotificationCenter::addTargetObserver(std::shared_ptr<void const> const& target, std::optional<std::string> name,
    std::shared_ptr<OsObject> const& object, Block block)
{
    auto entry = m_impl->makeEntry(std::move(name), object, std::move(block));
    entry->targetAddress = target.get();
    entry->target = target;
    m_impl->add(std::move(entry));
}

void OsNotificationCenter::removeObserver(OsNotificationObserverRef const& token)
{
    if (!token)
        return;
    token->deactivate();
    std::lock_guard guard(m_impl->lock);
    std::erase_if(m_impl->entries, [&](auto const& entry) { return entry->identifier == token->identifier(); });
}

void OsNotificationCenter::removeObserver(std::shared_ptr<void const> const& target, std::optional<std::string> const& name,
    std::shared_ptr<OsObject> const& object)
{
    if (!target)
        return;
    std::lock_guard guard(m_impl->lock);
    std::erase_if(m_impl->entries, [&](auto const& entry) {
        if (entry->targetAddress != target.get())
            return false;
        if (name && entry->name != name)
            return false;
        if (object && entry->objectAddress != object.get())
            return false;
        entry->token->deactivate();
        return true;
    });
}

void OsNotificationCenter::postNotification(OsNotification const& notification)
{
    std::vector<std::shared_ptr<Impl::Entry>> matching;
    {
        std::lock_guard guard(m_impl->lock);
        std::erase_if(m_impl->entries, [](auto const& entry) {
            if (!entry->isTargetGone())
                return false;
            entry->token->deactivate();
            return true;
        });
        for (auto const& entry : m_impl->entries) {
            if (entry->matches(notification))
                matching.push_back(entry);
        }
    }
    for (auto const& entry : matching)
        Impl::deliver(entry, notification);
}

void OsNotificationCenter::postNotificationName(std::string name, std::shared_ptr<OsObject> object, OsDictionary userInfo)
{
    postNotification(OsNotification { std::move(name), std::move(object), std::move(userInfo) });
}
