#pragma once

#include <string>

// What the script application knows of the device it runs on.
class SCADevice {
public:
    // Internal builds get the internal menu and its handler.
    static bool isInternalBuild();
    static std::string userAgent();
};
