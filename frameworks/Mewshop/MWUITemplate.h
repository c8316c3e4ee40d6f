#pragma once

#include "LYUImageFilter.h"
#include "OsObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

class LYUImageResourceProviding;

// The store's template screens: one template manager for the process,
// created at launch ahead of the first store page. Template views find
// what they show by resource kind: live values (item states, progress) in
// the dynamic registry, images (covers, snapshots) in the resource registry.
class MWUITemplate {
public:
    class Manager : public OsObject {
    public:
        std::string className() const override { return "MWUITemplateManager"; }

        // Dynamic registry: a later provider of a kind replaces the earlier one.
        void registerStateProvider(std::string const& kind, std::shared_ptr<OsObject> provider);
        std::shared_ptr<OsObject> stateProviderForKind(std::string const& kind) const;
        void registerProgressProvider(std::string const& kind, std::shared_ptr<OsObject> provider);
        std::shared_ptr<OsObject> progressProviderForKind(std::string const& kind) const;
        // Resource registry.
        void registerImageProvider(std::string const& kind, std::shared_ptr<LYUImageResourceProviding> provider);
        std::shared_ptr<LYUImageResourceProviding> imageProviderForKind(std::string const& kind) const;
        // Image filters that template views and their providers apply by name.
        LYUImageFilterRegistry& filterRegistry() { return m_filterRegistry; }

    private:
        mutable std::mutex m_lock;
        std::map<std::string, std::shared_ptr<OsObject>> m_stateProviders;
        std::map<std::string, std::shared_ptr<OsObject>> m_progressProviders;
        std::map<std::string, std::shared_ptr<LYUImageResourceProviding>> m_imageProviders;
        LYUImageFilterRegistry m_filterRegistry;
    };
    static std::shared_ptr<Manager> manager();
    static bool managerExists();
};
