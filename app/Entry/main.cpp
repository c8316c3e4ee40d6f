// The process entry: hands the process to the platform's application loop
// with the program's application and delegate classes, between two launch
// trace points. Adds the host's library dump and, for batches of files,
// import progress on standard error.
#include "RDAppDelegate.h"
#include "RDAppImportCoordinator.h"
#include "RDAppRegistration.h"
#include "RDAppSceneManager.h"
#include "RDApplication.h"
#include "RDLibrary.h"
#include "RDLibraryImportStatusController.h"

#include "OsApplicationHost.h"
#include "OsApplicationMain.h"
#include "OsJSON.h"
#include "OsLog.h"

#include <atomic>
#include <cstdio>

namespace FoliraMainDetail {
// Progress is shown once a batch holds more than this many files.
inline constexpr int64_t progressThreshold = 3;

void writeError(std::string const& text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// One JSON object per book of the library model.
OsStatus dumpLibrary(std::string const&)
{
    auto library = RDLibrary::defaultLibrary();
    if (!library)
        return OsError(OsPlatformError::InvalidArgument, "the library was not built");
    std::string text;
    for (auto const& asset : library->assets()) {
        OsDictionary line { { "assetID", asset.assetID }, { "title", asset.title }, { "author", asset.author },
            { "dataSource", asset.dataSourceIdentifier }, { "path", asset.path } };
        auto json = TRY(OsJSONSerialize(OsValue(line)));
        text += json + "\n";
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return {};
}

// Files whose import ended, either way, over the whole run.
std::atomic<int64_t> finishedImports { 0 };

void reportImport(RDLibraryImportStatusController::Status const& status, RDLibraryImportStatusController::Event event, OsURL const& url)
{
    using Event = RDLibraryImportStatusController::Event;
    if (event != Event::Started)
        ++finishedImports;
    if (event == Event::Failed)
        writeError("folira: could not import " + url.lastPathComponent() + "\n");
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
        "print the library's books, one JSON object per line (assetID, title, author, dataSource, path)", FoliraMainDetail::dumpLibrary);
    RDLibraryImportStatusController::sharedController()->setStatusObserver(FoliraMainDetail::reportImport);
    OsApplicationHost::addQuiescenceProbe("imports", FoliraMainDetail::pendingImports);
    // A run given books to import ends once they are imported and written.
    OsApplicationHost::setHandledFilesProbe([] { return FoliraMainDetail::finishedImports.load(); });
    int result = OsApplicationMain(argc, argv, RDApplication::registeredClassName, RDAppDelegate::registeredClassName);
    OsSignpost::tracePoint(725353696);
    return result;
}
