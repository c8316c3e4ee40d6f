#include "HXJSConfiguration.h"

#include <algorithm>

std::shared_ptr<HXJSConfiguration> HXJSConfiguration::sharedInstance()
{
    static auto shared = std::shared_ptr<HXJSConfiguration>(new HXJSConfiguration);
    return shared;
}

void HXJSConfiguration::updateConfiguration(OsDictionary const& configuration)
{
    std::lock_guard lock(m_lock);
    if (auto const* count = configuration.find(HXJSNumberOfBooksInRecentsKey); count && count->isNumber())
        m_requested = count->integerValue();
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
