#include "RDAssetLookup.h"

#include "PLAssetViewController.h"
#include "PLHelper.h"
#include "PLPluginRegistry.h"
#include "RDAsset.h"
#include "RDAssetPresentingViewController.h"
#include "RDBookPresentingOptions.h"
#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsLog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace RDAssetLookupDetail {
OsLog const& currentBookLog()
{
    static OsLog const log("com.kestrane.Folira", "CurrentBook");
    return log;
}

std::string lowercased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}

RDAssetLookupEnvironment RDAssetLookupEnvironment::standard()
{
    RDAssetLookupEnvironment environment;
    environment.libraryAsset = [](std::string const& assetID) -> std::optional<RDLibraryAsset> {
        auto library = RDLibrary::defaultLibrary();
        return library ? library->libraryAssetOnMainQueueWithAssetID(assetID) : std::nullopt;
    };
    environment.assetForLibraryAsset = [](std::optional<RDLibraryAsset> const& asset, RDAssetCompletion completion) {
        auto library = RDLibrary::defaultLibrary();
        if (!library || !asset)
            return completion(nullptr, std::nullopt);
        library->assetForLibraryAsset(*asset, std::move(completion));
    };
    environment.registry = PLPluginRegistry::sharedInstance();
    return environment;
}

std::shared_ptr<RDAssetLookup> RDAssetLookup::assetLookupWithID(std::string assetID, std::optional<OsDictionary> options, Completion completion,
    RDAssetLookupEnvironment environment)
{
    auto lookup = std::shared_ptr<RDAssetLookup>(new RDAssetLookup);
    lookup->m_assetID = std::move(assetID);
    lookup->m_completion = std::move(completion);
    lookup->m_options = std::move(options);
    lookup->m_environment = std::move(environment);
    lookup->load();
    return lookup;
}

void RDAssetLookup::load()
{
    auto self = sharedAs<RDAssetLookup>();
    auto step = [self] {
        auto libraryAsset = self->m_environment.libraryAsset ? self->m_environment.libraryAsset(self->m_assetID) : std::nullopt;
        bool streamable = libraryAsset && libraryAsset->streamable;
        if (!self->m_environment.assetForLibraryAsset)
            return OsDispatchQueue::main()->async([self, streamable, libraryAsset] { self->continueWithAsset(nullptr, std::nullopt, streamable, libraryAsset); });
        self->m_environment.assetForLibraryAsset(libraryAsset, [self, streamable, libraryAsset](RDAssetRef asset, std::optional<OsError> error) {
            // Whatever queue the record comes on, the road goes on later on
            // the main queue, never inside the creating call.
            OsDispatchQueue::main()->async([self, asset, error, streamable, libraryAsset] { self->continueWithAsset(asset, error, streamable, libraryAsset); });
        });
    };
    if (OsDispatchQueue::isMainThread())
        step();
    else
        OsDispatchQueue::main()->async(step);
}

void RDAssetLookup::continueWithAsset(RDAssetRef const& asset, std::optional<OsError> const& error, bool streamable,
    std::optional<RDLibraryAsset> const& libraryAsset)
{
    std::optional<OsURL> url;
    if (asset && asset->url().isValid())
        url = asset->url();
    bool installed = true;
    if (streamable && asset && !url) {
        // Streamed books have no file; the audio framework names them by title.
        url = OsURL::parse("folira-audiobook://album/" + asset->title());
    }
    if (!url) {
        RDAssetLookupDetail::currentBookLog().error(
            "We should always have a cacheUrl at this point. If we don't we need to figure out why! assetID: {}, state: {}, dataSource: {}, error: {}",
            OsPrivate(asset ? asset->assetID() : std::string()), OsPublic(int64_t(asset ? asset->state() : 0)),
            OsPublic(asset ? asset->dataSourceIdentifier() : std::string()), OsPublic(error ? error->description() : std::string("nil")));
    } else {
        installed = isProperlyInstalledAssetURL(*url);
    }
    if (!installed)
        return completeWithAssetViewController(nullptr, nullptr, OsError(RDAssetLookupErrorDomain, RDAssetLookupErrorNotInstalled, OsDictionary {}));
    if (m_assetID.empty())
        return completeWithAssetViewController(nullptr, nullptr, std::nullopt);
    auto plugin = url && m_environment.registry ? m_environment.registry->pluginForURL(*url) : nullptr;
    if (!plugin)
        return completeWithAssetViewController(nullptr, nullptr, std::nullopt);

    std::optional<OsDictionary> options = m_options;
    if (options) {
        auto storeID = asset ? asset->storeID() : std::string();
        if (std::atoll(storeID.c_str()) > 0)
            options->set("storeID", storeID);
        options->set("assetID", m_assetID);
        if (asset && asset->updateDate())
            options->set(PLAssetUpdateDate, *asset->updateDate());
    }
    (void)libraryAsset;
    auto helper = plugin->helperForURL(*url, options.value_or(OsDictionary {}));
    if (!helper)
        return completeWithAssetViewController(nullptr, nullptr, std::nullopt);
    auto self = sharedAs<RDAssetLookup>();
    helper->helperViewControllerWithOptions(options.value_or(OsDictionary {}),
        [self, helper](std::shared_ptr<PLAssetViewController> viewController, std::optional<OsError> helperError) {
            // The helper may answer on its own thread; the caller's contract
            // is the main queue, where the presenting view controllers live.
            OsDispatchQueue::main()->async([self, helper, viewController, helperError] {
                if (helperError && (helperError->code() == 1002 || helperError->code() == 2002))
                    RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
                self->completeWithAssetViewController(viewController, helper, helperError);
            });
        });
}

void RDAssetLookup::completeWithAssetViewController(std::shared_ptr<PLAssetViewController> viewController, std::shared_ptr<PLHelper> helper,
    std::optional<OsError> error)
{
    Completion completion;
    {
        std::lock_guard guard(m_sync);
        completion = std::move(m_completion);
        m_completion = nullptr;
    }
    if (completion)
        completion(std::move(viewController), std::move(helper), std::move(error));
}

void RDAssetLookup::cancel()
{
    completeWithAssetViewController(nullptr, nullptr, OsError(RDAssetLookupErrorDomain, RDAssetLookupErrorCancelled, OsDictionary {}));
}

bool RDAssetLookup::isProperlyInstalledAssetURL(OsURL const& url)
{
    if (!url.isFileURL())
        return true;
    auto extension = RDAssetLookupDetail::lowercased(url.pathExtension());
    if (extension != "epub" && extension != "folira")
        return true;
    std::error_code error;
    auto status = std::filesystem::status(url.filePath(), error);
    if (error || !std::filesystem::exists(status))
        return false;
    return std::filesystem::is_directory(status);
}
