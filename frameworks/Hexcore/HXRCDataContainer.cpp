#include "HXRCDataContainer.h"

std::shared_ptr<HXRCDataContainer> HXRCDataContainer::defaultContainer()
{
    static auto* shared = new std::shared_ptr<HXRCDataContainer>(create());
    return *shared;
}

std::shared_ptr<HXRCDataContainer> HXRCDataContainer::create()
{
    return std::shared_ptr<HXRCDataContainer>(new HXRCDataContainer);
}

OsDictionary HXRCDataContainer::configs() const
{
    std::lock_guard lock(m_lock);
    return m_configs;
}

OsValue HXRCDataContainer::valueForKeyPath(std::string const& keyPath) const
{
    std::lock_guard lock(m_lock);
    OsValue const* current = nullptr;
    OsDictionary const* dictionary = &m_configs;
    size_t start = 0;
    while (dictionary) {
        auto dot = keyPath.find('.', start);
        current = dictionary->find(std::string_view(keyPath).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!current || dot == std::string::npos)
            break;
        dictionary = current->ifDictionary();
        current = nullptr;
        start = dot + 1;
    }
    return current ? *current : OsValue();
}

OsValue HXRCDataContainer::treatmentData() const
{
    std::lock_guard lock(m_lock);
    return m_treatmentData;
}

void HXRCDataContainer::setTreatmentData(OsValue data)
{
    std::lock_guard lock(m_lock);
    m_treatmentData = std::move(data);
}

void HXRCDataContainer::stageConfigs(OsDictionary configs)
{
    std::lock_guard lock(m_lock);
    m_staged = std::move(configs);
}

void HXRCDataContainer::deployStagedDataIfNeeded()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_staged)
            return;
        m_configs = std::move(*m_staged);
        m_staged.reset();
        m_loaded = true;
    }
    m_loadedChanged.notify_all();
}

bool HXRCDataContainer::hasStagedData() const
{
    std::lock_guard lock(m_lock);
    return m_staged.has_value();
}

bool HXRCDataContainer::isLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_loaded;
}

bool HXRCDataContainer::waitForConfiguration(double seconds)
{
    std::unique_lock lock(m_lock);
    return m_loadedChanged.wait_for(lock, std::chrono::duration<double>(std::max(0.0, seconds)), [&] { return m_loaded; });
}
