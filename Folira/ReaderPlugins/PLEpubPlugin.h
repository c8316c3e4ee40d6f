#pragma once

#include "PLPlugin.h"
#include "REBookReaderModuleHost.h"

#include <memory>

// The reflowable EPUB reader's plug-in: it takes EPUB packages and hands out
// a helper per book whose reader comes from the plug-in's view-controller
// factory.
class PLEpubPlugin : public PLAssetPlugin {
public:
    static std::shared_ptr<PLEpubPlugin> create() { return std::shared_ptr<PLEpubPlugin>(new PLEpubPlugin); }
    bool canOpenURL(OsURL const&) const override;
    bool acceptsSharedAnnotationProvider() const override { return true; }
    void setSharedAnnotationProvider(std::shared_ptr<PLAnnotationProvider> const& provider) override { m_annotationProvider = provider; }
    std::shared_ptr<PLAnnotationProvider> sharedAnnotationProvider() const { return m_annotationProvider; }
    std::shared_ptr<PLHelper> helperForURL(OsURL const&, OsDictionary const& options) override;
    std::string assetType() const { return "application/ePub"; }

    // The reader for a book, or none when the plug-in declines it: fixed
    // layout books, and books whose contributor marks them as the program's
    // own authoring previews.
    virtual std::shared_ptr<PLAssetViewController> newViewControllerForBook(REBookDescription const&);
    std::string className() const override { return "PLEpubPlugin"; }

protected:
    PLEpubPlugin() = default;
    static bool declinesBook(REBookDescription const&, bool fixedLayoutEnabled);

private:
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
