#pragma once

#include "OsSceneConfiguration.h"

#include <optional>
#include <string>
#include <vector>

// What the application declares about itself to the platform: its
// identifier, the URL schemes it owns, whether it supports several scenes,
// and the scene configuration of each session role. The program sets it at
// start-up, before OsApplicationMain.
struct OsApplicationManifest {
    std::string bundleIdentifier;
    // Lower-case schemes without ":".
    std::vector<std::string> urlSchemes;
    bool supportsMultipleScenes { false };
    std::vector<OsSceneConfiguration> sceneConfigurations;

    std::optional<OsSceneConfiguration> configurationForRole(std::string const& role) const;
    // Compared without regard to case.
    bool ownsScheme(std::string const& scheme) const;

    static OsApplicationManifest main();
    static void setMain(OsApplicationManifest);
};
