#pragma once

#include "PLPlugin.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The process's reader plug-ins, in the order of registration: the first
// plug-in that reads a URL opens it.
class PLPluginRegistry : public OsObject {
public:
    static std::shared_ptr<PLPluginRegistry> sharedInstance();
    static std::shared_ptr<PLPluginRegistry> create();

    // A plug-in registered twice keeps its first place.
    void registerPlugin(std::shared_ptr<PLPlugin> const&);
    std::vector<std::shared_ptr<PLPlugin>> plugins() const;
    std::shared_ptr<PLPlugin> pluginForURL(OsURL const&) const;

    // The book format of a file extension ("epub", "pdf"), answered by the
    // application; nothing before it is registered.
    using BookFormatByExtension = std::function<std::optional<int64_t>(std::string const& extension)>;
    void setBookFormatByExtension(BookFormatByExtension);
    std::optional<int64_t> bookFormatForExtension(std::string const& extension) const;

private:
    PLPluginRegistry() = default;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<PLPlugin>> m_plugins;
    BookFormatByExtension m_bookFormatByExtension;
};
