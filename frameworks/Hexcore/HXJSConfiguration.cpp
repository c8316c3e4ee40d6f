#include "HXJSConfiguration.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<HXJSConfiguration> HXJSConfiguration::sharedInstance()
{
    static auto shared = std::shared_ptr<HXJSConfiguration>(new HXJSConfiguration);
    return shared;
}

void HXJSConfiguration::updateConfiguration(OsDictionary const& configuration)
{
    std::set<std::string> updated;
    std::vector<std::shared_ptr<HXJSConfigurationObserving>> observers;
    {
        std::lock_guard lock(m_lock);
        if (auto const* count = configuration.find(HXJSNumberOfBooksInRecentsKey); count && count->isNumber()) {
            m_requested = count->integerValue();
            updated.insert(HXJSNumberOfBooksInRecentsKey);
        }
        // Only finite, non-negative day counts are taken.
        for (auto [key, field] : { std::pair { "openBookDefaultBehaviorOverride", &m_openBookDefault },
                 std::pair { "openBookOpenBehaviorOverride", &m_openBookOpen },
                 std::pair { "openBookClosedSpreadBehaviorOverride", &m_openBookClosedSpread } }) {
            auto const* value = configuration.find(key);
            if (value && value->isNumber() && std::isfinite(value->realValue()) && value->realValue() >= 0) {
                *field = value->realValue();
                updated.insert(key);
            }
        }
        for (auto [key, field] : { std::pair { "dateSinceLastActiveOverride", &m_dateSinceLastActive },
                 std::pair { "dateRequiredForActiveBook", &m_dateRequiredForActiveBook } }) {
            auto const* value = configuration.find(key);
            if (!value)
                continue;
            if (value->isDate())
                *field = value->dateValue();
            else if (value->isNumber() && std::isfinite(value->realValue()))
                *field = OsDate::fromTimeIntervalSince1970(value->realValue());
            else if (value->isNull())
                field->reset();
            else
                continue;
            updated.insert(key);
        }
        for (auto const& weak : m_observers)
            if (auto observer = weak.lock())
                observers.push_back(observer);
    }
    if (updated.empty())
        return;
    for (auto const& observer : observers)
        observer->javascriptConfigurationUpdatedKeys(*this, updated);
}

double HXJSConfiguration::openBookDefaultBehaviorOverride() const
{
    std::lock_guard lock(m_lock);
    return m_openBookDefault;
}

double HXJSConfiguration::openBookOpenBehaviorOverride() const
{
    std::lock_guard lock(m_lock);
    return m_openBookOpen;
}

double HXJSConfiguration::openBookClosedSpreadBehaviorOverride() const
{
    std::lock_guard lock(m_lock);
    return m_openBookClosedSpread;
}

std::optional<OsDate> HXJSConfiguration::dateSinceLastActiveOverride() const
{
    std::lock_guard lock(m_lock);
    return m_dateSinceLastActive;
}

std::optional<OsDate> HXJSConfiguration::dateRequiredForActiveBook() const
{
    std::lock_guard lock(m_lock);
    return m_dateRequiredForActiveBook;
}

void HXJSConfiguration::addObserver(std::weak_ptr<HXJSConfigurationObserving> observer)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [](auto const& weak) { return weak.expired(); });
    m_observers.push_back(std::move(observer));
}

int64_t HXJSConfiguration::numberOfBooksAllowedInRecentsList() const
{
    std::lock_guard lock(m_lock);
    return std::clamp<int64_t>(m_requested, 0, m_maximum);
}

void HXJSConfiguration::setMaximumNumberOfBooksInRecents(int64_t maximum)
{
    std::lock_guard lock(m_lock);
    m_maximum = std::max<int64_t>(maximum, 0);
}
