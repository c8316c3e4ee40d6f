#pragma once

#include "PLPlugin.h"

#include <memory>

// The audiobook module's plug-in. Registered at launch so that books
// resolve to a plug-in; the reader behind it comes with its own part of the
// program, and until then it opens nothing.
class RDAudiobookPlugin : public PLAssetPlugin {
public:
    static std::shared_ptr<RDAudiobookPlugin> create() { return std::shared_ptr<RDAudiobookPlugin>(new RDAudiobookPlugin); }
    bool acceptsSharedAnnotationProvider() const override { return true; }
    void setSharedAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider) override { m_annotationProvider = provider; }
    std::shared_ptr<PLAnnotationProvider> sharedAnnotationProvider() const { return m_annotationProvider; }
    std::string className() const override { return "RDAudiobookPlugin"; }

private:
    RDAudiobookPlugin() = default;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
