#include "OsApplicationManifest.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace OsApplicationManifestDetail {
struct State {
    std::mutex lock;
    OsApplicationManifest manifest;
};
static State& state()
{
    static State state;
    return state;
}
static std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
} // namespace OsApplicationManifestDetail

std::optional<OsSceneConfiguration> OsApplicationManifest::configurationForRole(std::string const& role) const
{
    for (auto const& configuration : sceneConfigurations) {
        if (configuration.role == role)
            return configuration;
    }
    return std::nullopt;
}

bool OsApplicationManifest::ownsScheme(std::string const& scheme) const
{
    auto wanted = OsApplicationManifestDetail::lowercased(scheme);
    return !wanted.empty()
        && std::any_of(urlSchemes.begin(), urlSchemes.end(),
            [&](auto const& own) { return OsApplicationManifestDetail::lowercased(own) == wanted; });
}

OsApplicationManifest OsApplicationManifest::main()
{
    auto& state = OsApplicationManifestDetail::state();
    std::lock_guard lock(state.lock);
    return state.manifest;
}

void OsApplicationManifest::setMain(OsApplicationManifest manifest)
{
    auto& state = OsApplicationManifestDetail::state();
    std::lock_guard lock(state.lock);
    state.manifest = std::move(manifest);
}
