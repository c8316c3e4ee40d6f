#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "REBookReaderModuleHost.h"

#include <memory>

class BEStyleManaging;
class BookProviderService;
class BookReaderContainerViewController;
class BookReaderHostEnvironment;
class EngagementManager;
class OsUserDefaults;
class PLAnnotationProvider;
class PLBookInfo;
class RDStoreController;

// Turns one open reflowable book into a running reader: takes the shared
// services of the application, creates every per-book object of the reader
// module (services, controllers, the content module, page turning, the
// chrome state, presenter, view model and container), links them and
// returns the container, which owns them all. It keeps no state.
class BookReaderModuleFactory : public OsObject {
public:
    // The defaults every build registers (registration never overwrites a
    // stored value).
    static constexpr char const* chapterAnimationEnabledKey = "kYQTChapterAnimationEnabled";
    static constexpr char const* useWebViewReusePoolKey = "YQT.UseWebViewReusePool";
    static constexpr char const* onlyPaginateLiveContentKey = "YQT.OnlyPaginateLiveContent";
    static constexpr char const* resetThemesKey = "YQT.ResetThemes";
    static constexpr char const* defaultAppearanceStyleKey = "RDDefaultAppearanceStyle";

    // Brings the preset themes up to date and chooses a first current theme;
    // returns at once, the work runs on the main queue. The completion (for
    // tests) runs once when it is done.
    static void prewarmThemes(std::function<void()> completion = {});
    // The first theme of a reader that has none, from the legacy appearance.
    static std::string firstThemeIdentifier(int64_t legacyAppearanceStyle);

    // The build. Main thread only.
    static std::shared_ptr<BookReaderContainerViewController> makeModule(std::shared_ptr<BookReaderHostEnvironment> hostEnvironmentProvider,
        std::shared_ptr<BookProviderService> bookProviderService, std::shared_ptr<PLBookInfo> book, std::shared_ptr<PLAnnotationProvider> annotationProvider,
        std::shared_ptr<RDStoreController> storeController, std::shared_ptr<BEStyleManaging> styleManager, std::shared_ptr<OsViewController> host,
        std::shared_ptr<EngagementManager> engagementManager);

    // The build for a host, with the application's shared services.
    static std::shared_ptr<BookReaderContainerViewController> makeModule(REBookReaderModuleHost&, std::shared_ptr<BookProviderService> const&);

    // The book provider of a host's book: the record of the book file, parsed
    // as needed, and the engine's entity made from it.
    static OsResult<std::shared_ptr<BookProviderService>> bookProviderService(REBookDescription const&);

    // What the EPUB plug-in gives its hosts: builds the real reader, or, for
    // a book whose record cannot be read, a reader that says so and closes.
    static REBookReaderModuleFactory moduleFactory();

    static void registerDefaults(std::shared_ptr<OsUserDefaults> const&);

    std::string className() const override { return "REBookReaderModuleFactory"; }
};
