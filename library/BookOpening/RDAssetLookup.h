#pragma once

#include "RDLibraryAsset.h"
#include "RDLibraryDataSource.h"

#include "OsError.h"
#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class PLAssetViewController;
class PLHelper;
class PLPluginRegistry;

inline constexpr char const* RDAssetLookupErrorDomain = "RDAssetLookup";
enum RDAssetLookupError : int64_t { RDAssetLookupErrorCancelled = 0, RDAssetLookupErrorNotInstalled = 1 };

// Where a lookup finds the library asset, its record and the plug-ins.
struct RDAssetLookupEnvironment {
    std::function<std::optional<RDLibraryAsset>(std::string const&)> libraryAsset;
    std::function<void(std::optional<RDLibraryAsset> const&, RDAssetCompletion)> assetForLibraryAsset;
    std::shared_ptr<PLPluginRegistry> registry;

    // The default library and the shared plug-in registry.
    static RDAssetLookupEnvironment standard();
};

// Turns an asset identifier into the reader plug-in's helper for the book
// and the reader's view controller. One shot: the completion runs once, on
// the main queue, and never before the creating call has returned.
class RDAssetLookup : public OsObject {
public:
    using Completion = std::function<void(std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>, std::optional<OsError>)>;

    static std::shared_ptr<RDAssetLookup> assetLookupWithID(std::string assetID, std::optional<OsDictionary> options, Completion,
        RDAssetLookupEnvironment environment = RDAssetLookupEnvironment::standard());

    // Ends the lookup at once with the "cancelled" error; what the road
    // still finds is dropped.
    void cancel();

    std::string const& assetIdentifier() const { return m_assetID; }
    std::optional<OsDictionary> const& options() const { return m_options; }

    // Books kept as EPUB packages must be folders; a missing item or a plain
    // file under such a name is not installed.
    static bool isProperlyInstalledAssetURL(OsURL const&);

    std::string className() const override { return "RDAssetLookup"; }

private:
    RDAssetLookup() = default;
    void load();
    void continueWithAsset(RDAssetRef const&, std::optional<OsError> const&, bool streamable, std::optional<RDLibraryAsset> const&);
    void completeWithAssetViewController(std::shared_ptr<PLAssetViewController>, std::shared_ptr<PLHelper>, std::optional<OsError>);

    std::string m_assetID;
    std::optional<OsDictionary> m_options;
    Completion m_completion;
    std::mutex m_sync;
    RDAssetLookupEnvironment m_environment;
};
