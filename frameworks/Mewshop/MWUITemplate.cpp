#include "MWUITemplate.h"

#include <atomic>

namespace MWUITemplateDetail {
std::atomic<bool> made { false };
}

std::shared_ptr<MWUITemplate::Manager> MWUITemplate::manager()
{
    static auto* shared = new std::shared_ptr<Manager>([] {
        MWUITemplateDetail::made = true;
        return std::make_shared<Manager>();
    }());
    return *shared;
}

bool MWUITemplate::managerExists()
{
    return MWUITemplateDetail::made;
}

void MWUITemplate::Manager::registerStateProvider(std::string const& kind, std::shared_ptr<OsObject> provider)
{
    std::lock_guard lock(m_lock);
    m_stateProviders[kind] = std::move(provider);
}

std::shared_ptr<OsObject> MWUITemplate::Manager::stateProviderForKind(std::string const& kind) const
{
    std::lock_guard lock(m_lock);
    auto found = m_stateProviders.find(kind);
    return found == m_stateProviders.end() ? nullptr : found->second;
}

void MWUITemplate::Manager::registerProgressProvider(std::string const& kind, std::shared_ptr<OsObject> provider)
{
    std::lock_guard lock(m_lock);
    m_progressProviders[kind] = std::move(provider);
}

std::shared_ptr<OsObject> MWUITemplate::Manager::progressProviderForKind(std::string const& kind) const
{
    std::lock_guard lock(m_lock);
    auto found = m_progressProviders.find(kind);
    return found == m_progressProviders.end() ? nullptr : found->second;
}

void MWUITemplate::Manager::registerImageProvider(std::string const& kind, std::shared_ptr<LYUImageResourceProviding> provider)
{
    std::lock_guard lock(m_lock);
    m_imageProviders[kind] = std::move(provider);
}

std::shared_ptr<LYUImageResourceProviding> MWUITemplate::Manager::imageProviderForKind(std::string const& kind) const
{
    std::lock_guard lock(m_lock);
    auto found = m_imageProviders.find(kind);
    return found == m_imageProviders.end() ? nullptr : found->second;
}
