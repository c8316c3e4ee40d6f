#include "PLPluginRegistry.h"

#include <algorithm>

std::shared_ptr<PLPluginRegistry> PLPluginRegistry::sharedInstance()
{
    static auto const registry = create();
    return registry;
}

std::shared_ptr<PLPluginRegistry> PLPluginRegistry::create()
{
    return std::shared_ptr<PLPluginRegistry>(new PLPluginRegistry);
}

void PLPluginRegistry::registerPlugin(std::shared_ptr<PLPlugin> const& plugin)
{
    if (!plugin)
        return;
    std::lock_guard lock(m_lock);
    if (std::find(m_plugins.begin(), m_plugins.end(), plugin) == m_plugins.end())
        m_plugins.push_back(plugin);
}

std::vector<std::shared_ptr<PLPlugin>> PLPluginRegistry::plugins() const
{
    std::lock_guard lock(m_lock);
    return m_plugins;
}

std::shared_ptr<PLPlugin> PLPluginRegistry::pluginForURL(OsURL const& url) const
{
    for (auto const& plugin : plugins()) {
        if (plugin->canOpenURL(url))
            return plugin;
    }
    return nullptr;
}

void PLPluginRegistry::setBookFormatByExtension(BookFormatByExtension callback)
{
    std::lock_guard lock(m_lock);
    m_bookFormatByExtension = std::move(callback);
}

std::optional<int64_t> PLPluginRegistry::bookFormatForExtension(std::string const& extension) const
{
    BookFormatByExtension callback;
    {
        std::lock_guard lock(m_lock);
        callback = m_bookFormatByExtension;
    }
    return callback ? callback(extension) : std::nullopt;
}
