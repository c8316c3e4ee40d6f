#include "RDCoverCacheURLSchemeHandler.h"

#include "HXCacheManager.h"
#include "RDLibrary.h"

#include "OsClock.h"
#include "OsDispatch.h"
#include "OsLog.h"

#include <atomic>

namespace RDCoverCacheURLSchemeHandlerDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "HXImageCache");
    return handle;
}

std::string removingAll(std::string text, std::string const& what)
{
    for (auto found = text.find(what); found != std::string::npos; found = text.find(what))
        text.erase(found, what.size());
    return text;
}
}

std::shared_ptr<RDCoverCacheURLSchemeHandler> RDCoverCacheURLSchemeHandler::create(std::weak_ptr<RDLibrary> library, double timeOutSeconds)
{
    auto handler = std::shared_ptr<RDCoverCacheURLSchemeHandler>(new RDCoverCacheURLSchemeHandler);
    handler->m_usesDefaultLibrary = library.expired();
    handler->m_library = std::move(library);
    handler->m_timeOutSeconds = timeOutSeconds;
    return handler;
}

std::string RDCoverCacheURLSchemeHandler::urlStringForAssetID(std::string const& assetID, std::string const& dataSourceID)
{
    return RDCoverCacheURLSchemePrefix + assetID + RDCoverCacheURLSchemeItemSeparator + dataSourceID;
}

std::function<std::optional<HXGenericCoverInfo>(std::string const&)> RDCoverCacheURLSchemeHandler::genericCoverInfoSource(
    std::weak_ptr<RDLibrary> library)
{
    return [library = std::move(library)](std::string const& identifier) -> std::optional<HXGenericCoverInfo> {
        auto model = library.lock();
        auto asset = model && !identifier.empty() ? model->libraryAssetWithAssetID(identifier) : std::nullopt;
        if (!asset)
            return std::nullopt;
        HXGenericCoverInfo info;
        info.title = asset->title;
        info.author = asset->author;
        info.language = asset->language;
        info.rightToLeft = asset->pageProgressionDirection == "rtl";
        return info;
    };
}

bool RDCoverCacheURLSchemeHandler::canFetchCoverForURL(std::string const& urlString) const
{
    return urlString.rfind(RDCoverCacheURLSchemePrefix, 0) == 0;
}

std::shared_ptr<RDLibrary> RDCoverCacheURLSchemeHandler::library() const
{
    return m_usesDefaultLibrary ? RDLibrary::defaultLibrary() : m_library.lock();
}

void RDCoverCacheURLSchemeHandler::fetchCoverForURL(std::string const& urlString, std::function<void(std::optional<OsData>)> completion)
{
    using namespace RDCoverCacheURLSchemeHandlerDetail;
    if (!canFetchCoverForURL(urlString))
        return;
    auto rest = removingAll(urlString, RDCoverCacheURLSchemePrefix);
    std::string assetID, dataSourceID;
    auto separator = rest.find(RDCoverCacheURLSchemeItemSeparator);
    assetID = rest.substr(0, separator);
    if (separator != std::string::npos)
        dataSourceID = rest.substr(separator + std::string(RDCoverCacheURLSchemeItemSeparator).size());

    auto library = this->library();
    auto dataSource = library && !dataSourceID.empty() ? library->dataSourceWithIdentifier(dataSourceID) : nullptr;
    auto finish = [completion](std::optional<OsData> image) {
        OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([completion, image = std::move(image)] {
            if (completion)
                completion(image);
        });
    };
    if (!library) {
        log().error("Expected an asset from RDLibrary with datasource URL: {} ", urlString);
        return finish(std::nullopt);
    }
    double timeOut = m_timeOutSeconds;
    library->performBackgroundReadOnlyBlock([library, dataSource, assetID, dataSourceID, urlString, finish, completion, timeOut] {
        std::optional<RDLibraryAsset> asset = assetID.empty() ? std::nullopt : library->libraryAssetWithAssetID(assetID);
        if (!asset && !assetID.empty())
            for (auto list = library->sharedAssets(); auto const& candidate : *list)
                if (candidate.temporaryAssetID == assetID) {
                    asset = candidate;
                    break;
                }
        if (!asset) {
            log().error("Expected an asset from RDLibrary with datasource URL: {} ", urlString);
            return finish(std::nullopt);
        }
        OsDictionary properties { { "path", asset->path }, { "assetID", asset->assetID }, { "permlink", OsValue() },
            { "temporaryAssetID", asset->temporaryAssetID }, { "title", asset->title }, { "storeID", asset->storeID } };
        // Whoever clears the mark first answers: the time-out or the data
        // source, never both.
        auto pending = std::make_shared<std::atomic<bool>>(true);
        OsDispatchQueue::main()->after(OsSeconds(timeOut), [pending, dataSourceID, properties, completion] {
            if (!pending->exchange(false))
                return;
            log().error("Time out fetching cover from datasource: {} properties: {}", OsPublic(dataSourceID), properties.size());
            if (completion)
                completion(std::nullopt);
        });
        if (!dataSource)
            return;
        OsDispatchQueue::global(OsQoSClass::UserInteractive)->async([dataSource, properties, pending, urlString, finish] {
            dataSource->bookCoverForLibraryAssetProperties(properties, OsSize {}, [pending, urlString, finish](std::optional<OsData> image, std::optional<OsError> error) {
                if (!pending->exchange(false)) {
                    log().error("A cover for datasource URL {} arrived after the time-out and is dropped", urlString);
                    return;
                }
                if (error)
                    log().error("Error fetching a cover from datasource URL: {} error: {}", urlString, error->description());
                finish(std::move(image));
            });
        });
    });
}
