#include "RDReaderPluginRegistration.h"

#include "HXAssertionReporting.h"
#include "PLAudiobookPlugin.h"
#include "PLEPubPictureBookPlugin.h"
#include "PLEpubPlugin.h"
#include "PLPDFPlugin.h"
#include "PLPluginRegistry.h"
#include "RDAudiobookPlugin.h"
#include "REEpubPlugin.h"

#include "OsClassRegistry.h"
#include "OsFeatureFlags.h"

namespace RDReaderPluginRegistrationDetail {
void offer(std::shared_ptr<PLPlugin> const& plugin, std::shared_ptr<PLAnnotationProvider> const& provider)
{
    if (plugin && plugin->acceptsSharedAnnotationProvider())
        plugin->setSharedAnnotationProvider(provider);
}
}

void RDReaderPluginRegistration::registerPlugins(PLPluginRegistry& registry, std::shared_ptr<PLAnnotationProvider> const& provider)
{
    using RDReaderPluginRegistrationDetail::offer;
    HX_CHECK_MAIN_THREAD();
    std::shared_ptr<PLPlugin> pdf = PLPDFPlugin::create();
    offer(pdf, provider);
    std::shared_ptr<PLPlugin> epub;
    if (OsFeatureFlags::isEnabled("Folira", "use_new_epub_reading_experience"))
        epub = REEpubPlugin::create();
    else
        epub = PLEpubPlugin::create();
    offer(epub, provider);
    std::shared_ptr<PLPlugin> pictureBook = PLEPubPictureBookPlugin::create();
    offer(pictureBook, provider);
    std::shared_ptr<PLPlugin> audiobook;
    if (OsFeatureFlags::isEnabled("Folira", "rdq_vos_new_audiobook_module"))
        audiobook = RDAudiobookPlugin::create();
    else
        audiobook = PLAudiobookPlugin::create();
    offer(audiobook, provider);
    registry.registerPlugin(pdf);
    registry.registerPlugin(epub);
    registry.registerPlugin(pictureBook);
    if (audiobook)
        registry.registerPlugin(audiobook);
    // The rich-book engine registers its provider class by name when it is linked in.
    if (auto richBook = OsClassRegistry::createInstanceAs<PLPlugin>("RBKestranePubAssetPluginProvider")) {
        offer(richBook, provider);
        registry.registerPlugin(richBook);
    }
    registry.setBookFormatByExtension([](std::string const& extension) -> std::optional<int64_t> {
        if (extension == "epub")
            return 1;
        if (extension == "pdf")
            return 3;
        return std::nullopt;
    });
}
