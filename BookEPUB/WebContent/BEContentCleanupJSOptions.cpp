#include "BEContentCleanupJSOptions.h"

#include "PLBookInfoSnapshot.h"
#include "RDFlowingBookLayoutConfiguration.h"

std::shared_ptr<BEContentCleanupJSOptions> BEContentCleanupJSOptions::create()
{
    return std::shared_ptr<BEContentCleanupJSOptions>(new BEContentCleanupJSOptions());
}

std::shared_ptr<BEContentCleanupJSOptions> BEContentCleanupJSOptions::cleanupJSOptionsForBookInfoSnapshot(
    PLBookInfoSnapshot const& snapshot, RDFlowingBookLayoutConfiguration const& configuration)
{
    auto options = create();
    options->setMode(snapshot.isFixedLayout() ? FixedLayout : Reflowable);
    options->setRespectImageSizeClassIsPrefix(snapshot.respectImageSizeClassIsPrefix());
    options->setRespectImageSizeClass(snapshot.respectImageSizeClass());
    options->setJustification(configuration.style.justification);
    options->setFontFamily(configuration.style.fontFamily);
    options->setFontSize(configuration.fontSize);
    options->setLanguage(snapshot.bookLanguage());
    return options;
}
