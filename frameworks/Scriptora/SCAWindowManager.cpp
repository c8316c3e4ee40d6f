#include "SCAWindowManager.h"

#include "OsWindow.h"

std::shared_ptr<SCAWindowManager> SCAWindowManager::sharedInstance()
{
    static std::shared_ptr<SCAWindowManager> shared = create();
    return shared;
}

std::shared_ptr<SCAWindowManager> SCAWindowManager::create()
{
    return std::shared_ptr<SCAWindowManager>(new SCAWindowManager);
}

bool SCAWindowManager::updateWindowSizeIfNeeded(std::shared_ptr<OsWindow> const& window)
{
    if (!window)
        return false;
    auto size = window->bounds().size;
    std::lock_guard lock(m_lock);
    if (m_hasWindowSize && m_windowSize == size)
        return false;
    m_windowSize = size;
    m_hasWindowSize = true;
    ++m_updateCount;
    return true;
}

OsSize SCAWindowManager::windowSize() const
{
    std::lock_guard lock(m_lock);
    return m_windowSize;
}

int64_t SCAWindowManager::windowSizeUpdateCount() const
{
    std::lock_guard lock(m_lock);
    return m_updateCount;
}
