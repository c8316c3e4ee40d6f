#include "OsDevice.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>

#ifndef FOLIRA_VERSION
#define FOLIRA_VERSION "0.0.0"
#endif

namespace OsDeviceDetail {

std::mutex& overrideLock()
{
    static std::mutex lock;
    return lock;
}

std::optional<OsDeviceProfile>& profileOverride()
{
    static std::optional<OsDeviceProfile> profile;
    return profile;
}

std::atomic<bool>& unlockedSinceBoot()
{
    static std::atomic<bool> unlocked { true };
    return unlocked;
}

std::string readFile(char const* path)
{
    std::ifstream in(path);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace OsDeviceDetail

OsDeviceProfile OsDeviceProfile::tablet()
{
    OsDeviceProfile profile;
    profile.idiom = OsUserInterfaceIdiom::Pad;
    profile.screenSize = { 1180, 820 };
    profile.screenScale = 2;
    profile.orientation = OsDeviceOrientation::LandscapeLeft;
    return profile;
}

OsDeviceProfile OsDeviceProfile::phone()
{
    OsDeviceProfile profile;
    profile.idiom = OsUserInterfaceIdiom::Phone;
    profile.screenSize = { 390, 844 };
    profile.screenScale = 3;
    profile.orientation = OsDeviceOrientation::Portrait;
    return profile;
}

OsDeviceProfile OsDevice::profile()
{
    {
        std::lock_guard guard(OsDeviceDetail::overrideLock());
        if (auto const& profile = OsDeviceDetail::profileOverride())
            return *profile;
    }
    auto device = ::getenv("FOLIRA_DEVICE");
    if (device && std::string_view(device) == "phone")
        return OsDeviceProfile::phone();
    return OsDeviceProfile::tablet();
}

std::string OsDevice::model()
{
    return isPhone() ? "Phone" : "Tablet";
}

std::string OsDevice::systemName()
{
    return "Linux";
}

std::string OsDevice::systemVersion()
{
    // The version of the installed system, not of the kernel (which changes
    // with every update); it cannot change while we run, so read it once.
    static std::string const version = [] {
        auto text = OsDeviceDetail::readFile("/etc/os-release");
        if (text.empty())
            text = OsDeviceDetail::readFile("/usr/lib/os-release");
        return versionIDFromOSRelease(text);
    }();
    return version;
}

std::string OsDevice::buildVersion()
{
    return FOLIRA_VERSION;
}

std::string OsDevice::versionIDFromOSRelease(std::string const& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view view(line);
        while (!view.empty() && (view.front() == ' ' || view.front() == '\t'))
            view.remove_prefix(1);
        constexpr std::string_view key = "VERSION_ID=";
        if (view.substr(0, key.size()) != key)
            continue;
        view.remove_prefix(key.size());
        while (!view.empty() && (view.back() == ' ' || view.back() == '\t' || view.back() == '\r'))
            view.remove_suffix(1);
        if (view.size() >= 2 && (view.front() == '"' || view.front() == '\'') && view.back() == view.front())
            view = view.substr(1, view.size() - 2);
        if (!view.empty())
            return std::string(view);
    }
    return "0";
}

bool OsDevice::hasBeenUnlockedSinceBoot()
{
    return OsDeviceDetail::unlockedSinceBoot().load();
}

void OsDevice::setProfileForTesting(std::optional<OsDeviceProfile> profile)
{
    std::lock_guard guard(OsDeviceDetail::overrideLock());
    OsDeviceDetail::profileOverride() = std::move(profile);
}

void OsDevice::setHasBeenUnlockedSinceBootForTesting(bool unlocked)
{
    OsDeviceDetail::unlockedSinceBoot() = unlocked;
}
