#include "MWUIDynamicArray.h"

std::shared_ptr<MWUIDynamicArray> MWUIDynamicArray::create(OsArray array, OsDictionary options)
{
    auto result = std::shared_ptr<MWUIDynamicArray>(new MWUIDynamicArray);
    result->m_array = std::move(array);
    result->m_options = std::move(options);
    return result;
}

OsArray MWUIDynamicArray::array() const
{
    std::lock_guard lock(m_lock);
    return m_array;
}

std::string MWUIDynamicArray::debugName() const
{
    auto const* value = m_options.find("debugName");
    return value && value->isString() ? value->stringValue() : std::string();
}

std::shared_ptr<MWUIDynamicArrayDataProvider> MWUIDynamicArray::dataProvider()
{
    return std::make_shared<MWUIDynamicArrayDataProvider>(weakAs<MWUIDynamicArray>());
}

void MWUIDynamicArray::updateArray(OsArray array)
{
    apply(std::move(array), {}, false);
}

void MWUIDynamicArray::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

void MWUIDynamicArray::apply(OsArray array, std::vector<MWUIDynamicArrayUpdate> updates, bool batched)
{
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_lock);
        m_array = array;
        observers = m_observers;
    }
    Change change { std::move(array), std::move(updates), batched };
    for (auto const& observer : observers)
        observer(change);
}

void MWUIDynamicArrayDataProvider::updateArray(OsArray array)
{
    if (auto target = m_array.lock())
        target->apply(std::move(array), {}, false);
}

void MWUIDynamicArrayDataProvider::updateArray(OsArray array, std::function<void(MWUIDynamicArrayBatchUpdater&)> const& batchUpdatesBlock)
{
    MWUIDynamicArrayBatchUpdater updater;
    if (batchUpdatesBlock)
        batchUpdatesBlock(updater);
    if (auto target = m_array.lock())
        target->apply(std::move(array), updater.updates(), true);
}
