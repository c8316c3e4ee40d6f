#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Classes that the platform (or the program) makes by name: the application
// class and its delegate, scene classes and scene delegates, plug-in
// providers. Each component registers its classes by an explicit call at
// start-up, before the names are used; nothing registers itself from a
// static initialiser (the linker drops those from static libraries). The
// platform's own classes ("OsApplication", "OsWindowScene") are always
// known. Safe to use from any thread.
class OsClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<OsObject>()>;

    // Registers or replaces the factory of a name.
    static void registerClass(std::string const& name, Factory);
    static void unregisterClass(std::string const& name);
    static bool isRegistered(std::string const& name);
    static std::vector<std::string> registeredClassNames();

    // A new instance; null when the name is unknown or the factory made nothing.
    static std::shared_ptr<OsObject> createInstance(std::string const& name);
    template<class T> static std::shared_ptr<T> createInstanceAs(std::string const& name)
    {
        return std::dynamic_pointer_cast<T>(createInstance(name));
    }
};
