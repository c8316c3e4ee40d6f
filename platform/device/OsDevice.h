#pragma once

#include "OsGeometry.h"

#include <optional>
#include <string>

// Raw values are the platform's.
enum class OsUserInterfaceIdiom : int64_t { Unspecified = -1, Phone = 0, Pad = 1 };
enum class OsDeviceOrientation : int64_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
};
// Posted on the default center when the device turns.
inline constexpr char const* OsDeviceOrientationDidChangeNotification = "OsDeviceOrientationDidChangeNotification";
enum class OsUserInterfaceLayoutDirection : int64_t { LeftToRight = 0, RightToLeft = 1 };

// What the program may ask about the device it runs on.
struct OsDeviceProfile {
    OsUserInterfaceIdiom idiom { OsUserInterfaceIdiom::Pad };
    OsSize screenSize;          // points, in the current orientation
    OsFloat screenScale { 2 };  // pixels per point
    OsDeviceOrientation orientation { OsDeviceOrientation::LandscapeLeft };
    OsUserInterfaceLayoutDirection layoutDirection { OsUserInterfaceLayoutDirection::LeftToRight };

    bool isLandscape() const
    {
        return orientation == OsDeviceOrientation::LandscapeLeft || orientation == OsDeviceOrientation::LandscapeRight;
    }

    // A tablet: 1180 x 820 points at scale 2, landscape.
    static OsDeviceProfile tablet();
    // A phone: 390 x 844 points at scale 3, portrait.
    static OsDeviceProfile phone();

    bool operator==(OsDeviceProfile const&) const = default;
};

// The device profile. A tablet unless FOLIRA_DEVICE is "phone" (read at each
// call); tests replace the whole profile with setProfileForTesting.
class OsDevice {
public:
    static OsDeviceProfile profile();

    static OsUserInterfaceIdiom userInterfaceIdiom() { return profile().idiom; }
    static bool isPad() { return userInterfaceIdiom() == OsUserInterfaceIdiom::Pad; }
    static bool isPhone() { return userInterfaceIdiom() == OsUserInterfaceIdiom::Phone; }
    static OsSize screenSize() { return profile().screenSize; }
    static OsRect screenBounds() { return OsRect({ 0, 0 }, profile().screenSize); }
    static OsFloat screenScale() { return profile().screenScale; }
    static OsDeviceOrientation orientation() { return profile().orientation; }
    static OsUserInterfaceLayoutDirection layoutDirection() { return profile().layoutDirection; }

    // "Tablet" or "Phone", after the idiom.
    static std::string model();
    static std::string systemName();
    // VERSION_ID of the operating system's os-release file ("12", "24.04"),
    // or "0" when the file does not say.
    static std::string systemVersion();
    // The platform layer's own version string.
    static std::string buildVersion();

    // The program's stores cannot be read before the device was unlocked once
    // since it started; here a device counts as unlocked unless a test says
    // otherwise.
    static bool hasBeenUnlockedSinceBoot();

    // Test hooks. An empty profile goes back to the environment's.
    static void setProfileForTesting(std::optional<OsDeviceProfile>);
    static void setHasBeenUnlockedSinceBootForTesting(bool);

    // Parses os-release text; exposed for tests.
    static std::string versionIDFromOSRelease(std::string const& text);
};
