#include "MWUIDynamicValue.h"

std::shared_ptr<MWUIDynamicValue> MWUIDynamicValue::create(OsValue value, OsDictionary options)
{
    auto result = std::shared_ptr<MWUIDynamicValue>(new MWUIDynamicValue);
    result->m_value = std::move(value);
    result->m_options = std::move(options);
    return result;
}

OsValue MWUIDynamicValue::value() const
{
    std::lock_guard lock(m_lock);
    return m_value;
}

std::string MWUIDynamicValue::debugName() const
{
    auto const* value = m_options.find("debugName");
    return value && value->isString() ? value->stringValue() : std::string();
}

void MWUIDynamicValue::updateValue(OsValue value)
{
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_lock);
        m_value = value;
        ++m_updates;
        observers = m_observers;
    }
    for (auto const& observer : observers)
        observer(value);
}

void MWUIDynamicValue::updateWithValueIfChanged(OsValue value)
{
    {
        std::lock_guard lock(m_lock);
        if (m_value == value)
            return;
    }
    updateValue(std::move(value));
}

void MWUIDynamicValue::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

int64_t MWUIDynamicValue::updateCount() const
{
    std::lock_guard lock(m_lock);
    return m_updates;
}
