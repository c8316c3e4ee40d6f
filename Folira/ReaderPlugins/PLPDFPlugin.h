#pragma once

#include "PLPlugin.h"

#include <memory>

// The PDF reader's plug-in. Registered at launch so that books
// resolve to a plug-in; the reader behind it comes with its own part of the
// program, and until then it opens nothing.
class PLPDFPlugin : public PLAssetPlugin {
public:
    static std::shared_ptr<PLPDFPlugin> create() { return std::shared_ptr<PLPDFPlugin>(new PLPDFPlugin); }
    bool acceptsSharedAnnotationProvider() const override { return true; }
    void setSharedAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider) override { m_annotationProvider = provider; }
    std::shared_ptr<PLAnnotationProvider> sharedAnnotationProvider() const { return m_annotationProvider; }
    std::string className() const override { return "PLPDFPlugin"; }

private:
    PLPDFPlugin() = default;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
