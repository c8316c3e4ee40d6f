#pragma once

#include <memory>

// The system's book library as the application asks it about the device.
class DWLibrary {
public:
    static std::shared_ptr<DWLibrary> defaultDewlib();
    // Whether several users share this device (and its shared book list):
    // the standard defaults' "DWLibraryIsMultiUser", off unless set.
    bool isMultiUser() const;
};
