#pragma once

#include <memory>

class PLAnnotationProvider;
class PLPluginRegistry;

// Registers the reader plug-ins with the plug-in registry, in their fixed
// order, each offered the shared annotation provider. Main thread.
class RDReaderPluginRegistration {
public:
    static void registerPlugins(PLPluginRegistry&, std::shared_ptr<PLAnnotationProvider> const& sharedAnnotationProvider);
};
