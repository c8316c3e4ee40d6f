#pragma once

#include "PLPlugin.h"

#include <memory>

// The reflowable EPUB reader's plug-in (used while the new reading experience is off). Registered at launch so that books
// resolve to a plug-in; the reader behind it comes with its own part of the
// program, and until then it opens nothing.
class PLEpubPlugin : public PLAssetPlugin {
public:
    static std::shared_ptr<PLEpubPlugin> create() { return std::shared_ptr<PLEpubPlugin>(new PLEpubPlugin); }
    bool acceptsSharedAnnotationProvider() const override { return true; }
    void setSharedAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider) override { m_annotationProvider = provider; }
    std::shared_ptr<PLAnnotationProvider> sharedAnnotationProvider() const { return m_annotationProvider; }
    std::string className() const override { return "PLEpubPlugin"; }

private:
    PLEpubPlugin() = default;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
