#include "HXCacheManager.h"

std::shared_ptr<HXCacheManager> HXCacheManager::defaultCacheManager()
{
    static std::shared_ptr<HXCacheManager> shared = create();
    return shared;
}

std::shared_ptr<HXCacheManager> HXCacheManager::create()
{
    return std::shared_ptr<HXCacheManager>(new HXCacheManager);
}

void HXCacheManager::addURLs(std::map<std::string, std::string> const& urls, int64_t priority, int64_t quality,
    std::optional<OsDate> expiresAfter)
{
    std::lock_guard lock(m_lock);
    for (auto const& [identifier, url] : urls) {
        if (identifier.empty() || url.empty())
            continue;
        auto found = m_registrations.find(identifier);
        if (found != m_registrations.end() && found->second.quality > quality)
            continue;
        m_registrations[identifier] = Registration { url, priority, quality, expiresAfter };
    }
}

void HXCacheManager::removeURLs(std::map<std::string, std::string> const& urls, int64_t, int64_t quality)
{
    std::lock_guard lock(m_lock);
    for (auto const& [identifier, url] : urls) {
        auto found = m_registrations.find(identifier);
        if (found != m_registrations.end() && found->second.quality == quality && found->second.url == url)
            m_registrations.erase(found);
    }
}

std::optional<HXCacheManager::Registration> HXCacheManager::registrationForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_registrations.find(identifier);
    if (found == m_registrations.end())
        return std::nullopt;
    return found->second;
}

void HXCacheManager::addCGImage(OsData image, std::string const& identifier, int64_t priority, int64_t quality)
{
    if (identifier.empty() || image.empty())
        return;
    std::lock_guard lock(m_lock);
    auto found = m_images.find(identifier);
    if (found != m_images.end() && found->second.quality > quality)
        return;
    m_images[identifier] = Image { std::move(image), priority, quality };
}

std::optional<HXCacheManager::Image> HXCacheManager::imageForIdentifier(std::string const& identifier) const
{
    std::lock_guard lock(m_lock);
    auto found = m_images.find(identifier);
    if (found == m_images.end())
        return std::nullopt;
    return found->second;
}
