#pragma once

#include "OsURL.h"
#include "OsValue.h"

#include <optional>
#include <string>

// What came with a URL the application is asked to open.
struct OsSceneOpenURLOptions {
    // The bundle identifier of the application that asked, when known.
    std::optional<std::string> sourceApplication;
    OsValue annotation;
    // Whether the file should be opened where it is rather than copied.
    bool openInPlace { false };

    bool operator==(OsSceneOpenURLOptions const&) const = default;
};

struct OsOpenURLContext {
    OsURL url;
    OsSceneOpenURLOptions options;

    bool operator==(OsOpenURLContext const&) const = default;
};
