// The process entry: hands the process to the platform's application loop
// with the program's application and delegate classes, between two launch
// trace points. Adds the host's library dump and, for batches of files,
// import progress on standard error.
#include "PLAnnotationProvider.h"
#include "RDAppDelegate.h"
#include "RDAssetCoverImageHelper.h"
#include "RDBookProgressController.h"
#include "RDLibraryIndexer.h"
#include "RDLibraryItemStateProvider.h"
#include "RDAppImportCoordinator.h"
#include "RDAppRegistration.h"
#include "RDAppSceneManager.h"
#include "RDApplication.h"
#include "RDLibrary.h"
#include "RDLibraryImportStatusController.h"

#include "OsApplicationHost.h"
#include "OsDispatch.h"
#include "OsApplicationMain.h"
#include "OsJSON.h"
#include "OsLog.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace FoliraMainDetail {
// Progress is shown once a batch holds more than this many files.
inline constexpr int64_t progressThreshold = 3;

void writeError(std::string const& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// Waits for an asynchronous answer, at most `seconds`.
template<class T> std::optional<T> awaitAnswer(double seconds, std::function<void(std::function<void(T)>)> const& ask)
{
    struct Box {
        std::mutex lock;
        std::optional<T> value;
    };
    auto box = std::make_shared<Box>();
    auto semaphore = OsDispatchSemaphore::create(0);
    ask([box, semaphore](T value) {
        {
            std::lock_guard guard(box->lock);
            if (box->value)
                return;
            box->value = std::move(value);
        }
        semaphore->signal();
    });
    semaphore->wait(OsDispatchTimeout::seconds(seconds));
    std::lock_guard guard(box->lock);
    return box->value;
}

std::string libraryStateName(uint64_t value)
{
    static char const* const names[] = { "notPurchased", "library", "purchasing", "preordered", "purchased", "sideloaded" };
    return value < 6 ? names[value] : std::to_string(value);
}

std::string downloadStateName(uint64_t value)
{
    static char const* const names[] = { "cloud", "downloading", "local" };
    return value < 3 ? names[value] : std::to_string(value);
}

// Brings the system search index up to the library as it is now.
void updateSearchIndex()
{
    auto indexer = RDLibraryIndexer::sharedInstance();
    awaitAnswer<bool>(120, [indexer](std::function<void(bool)> done) {
        indexer->continueIndexing([indexer, done](std::optional<OsError>) { indexer->processChangesNow([done] { done(true); }); });
    });
}

// One JSON object per book of the library model, with its store state, its
// progress text and where its cover comes from ("book" or the generic cover).
OsStatus dumpLibrary(std::string const&)
{
    auto library = RDLibrary::defaultLibrary();
    if (!library)
        return OsError(OsPlatformError::InvalidArgument, "the library was not built");
    auto delegate = RDAppDelegate::delegate();
    auto annotations = delegate ? delegate->sharedAnnotationProvider() : nullptr;
    RDBookProgressController::preWarmWithAnnotationProvider(annotations ? annotations : PLAnnotationProvider::sharedInstance());
    auto itemStates = delegate ? delegate->libraryItemStateProvider() : nullptr;
    updateSearchIndex();
    std::string text;
    for (auto const& asset : library->assets()) {
        OsDictionary line { { "assetID", asset.assetID }, { "title", asset.title }, { "author", asset.author },
            { "dataSource", asset.dataSourceIdentifier }, { "path", asset.path } };
        if (itemStates) {
            auto state = itemStates->libraryItemStateWithIdentifier(asset.assetID);
            line.set("itemState", OsDictionary { { "library", libraryStateName(state.library) }, { "download", downloadStateName(state.download) },
                { "sample", state.isSample }, { "wantToRead", state.wantToRead } });
        }
        auto progress = awaitAnswer<std::string>(10, [&asset](std::function<void(std::string)> done) {
            RDBookProgressController::progressStringForLibraryAsset(asset, done);
        });
        line.set("progress", progress.value_or(""));
        auto cover = awaitAnswer<bool>(10, [&asset](std::function<void(bool)> done) {
            if (asset.path.empty())
                return done(false);
            RDAssetCoverImageHelper::sharedInstance()->coverImageFromURL(OsURL::fileURL(asset.path),
                [done](std::optional<OsData> image, std::optional<OsError>) { done(image.has_value()); });
        });
        line.set("cover", cover.value_or(false) ? "book" : "generic");
        auto json = TRY(OsJSONSerialize(OsValue(line)));
        text += json + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return {};
}

// Files whose import ended, either way, over the whole run.
std::atomic<int64_t> finishedImports { 0 };

void reportImport(RDLibraryImportStatusController::Status const& status, RDLibraryImportStatusController::Event event, OsURL const& url,
    std::string const& reason)
{
    using Event = RDLibraryImportStatusController::Event;
    if (event != Event::Started)
        ++finishedImports;
    if (event == Event::Failed)
        writeError("folira: could not import " + url.lastPathComponent() + (reason.empty() ? "" : ": " + reason) + "\n");
    if (event == Event::Started || status.started <= progressThreshold)
        return;
    std::string line = "folira: imported " + std::to_string(status.completed) + " of " + std::to_string(status.started);
    if (status.failed)
        line += " (" + std::to_string(status.failed) + " failed)";
    writeError(line + "\n");
}

int64_t pendingImports()
{
    auto sceneManager = RDAppDelegate::sceneManager();
    auto coordinator = sceneManager ? sceneManager->importCoordinator() : nullptr;
    return coordinator ? coordinator->pendingImportCount() : 0;
}
}

int main(int argc, char** argv)
{
    OsSignpost::tracePoint(725353692);
    RDAppRegisterWithPlatform();
    OsApplicationHost::registerOption("dump-library",
        "print the library's books, one JSON object per line (assetID, title, author, dataSource, path, itemState, progress, cover), after bringing the system search index up to date", FoliraMainDetail::dumpLibrary);
    RDLibraryImportStatusController::sharedController()->setStatusObserver(FoliraMainDetail::reportImport);
    OsApplicationHost::addQuiescenceProbe("imports", FoliraMainDetail::pendingImports);
    // A run given books to import ends once they are imported and written.
    OsApplicationHost::setHandledFilesProbe([] { return FoliraMainDetail::finishedImports.load(); });
    int result = OsApplicationMain(argc, argv, RDApplication::registeredClassName, RDAppDelegate::registeredClassName);
    OsSignpost::tracePoint(725353696);
    // The application has terminated and saved: leave without static
    // teardown, which would destroy shared objects under launch and library
    // workers still running on the pool.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
