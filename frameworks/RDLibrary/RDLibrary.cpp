#include "RDLibrary.h"

#include "OsDispatch.h"
#include "OsLog.h"

#include <algorithm>
#include <map>

namespace RDLibraryDetail {
std::mutex defaultLock;
std::shared_ptr<RDLibrary> defaultLibrary;

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibrary");
    return log;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}
}

std::shared_ptr<RDLibrary> RDLibrary::instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources)
{
    auto library = std::shared_ptr<RDLibrary>(new RDLibrary);
    dataSources.erase(std::remove(dataSources.begin(), dataSources.end(), nullptr), dataSources.end());
    library->m_dataSources = std::move(dataSources);
    std::lock_guard lock(RDLibraryDetail::defaultLock);
    RDLibraryDetail::defaultLibrary = library;
    return library;
}

std::shared_ptr<RDLibrary> RDLibrary::defaultLibrary()
{
    std::lock_guard lock(RDLibraryDetail::defaultLock);
    return RDLibraryDetail::defaultLibrary;
}

void RDLibrary::resetDefaultLibrary()
{
    std::lock_guard lock(RDLibraryDetail::defaultLock);
    RDLibraryDetail::defaultLibrary = nullptr;
}

std::shared_ptr<RDLibraryDataSource> RDLibrary::dataSourceWithIdentifier(std::string const& identifier) const
{
    for (auto const& source : m_dataSources) {
        if (source->identifier() == identifier)
            return source;
    }
    return nullptr;
}

std::vector<RDLibraryAsset> RDLibrary::assets() const
{
    std::map<std::string, std::pair<int64_t, RDLibraryAsset>> best;
    std::vector<std::string> order;
    for (auto const& source : m_dataSources) {
        for (auto const& asset : source->assets()) {
            auto found = best.find(asset.assetID);
            if (found == best.end()) {
                order.push_back(asset.assetID);
                best.emplace(asset.assetID, std::pair { source->rank(), asset });
            } else if (source->rank() < found->second.first) {
                found->second = { source->rank(), asset };
            }
        }
    }
    std::vector<RDLibraryAsset> result;
    result.reserve(order.size());
    for (auto const& assetID : order)
        result.push_back(best.at(assetID).second);
    return result;
}

std::optional<RDLibraryAsset> RDLibrary::firstAsset(std::function<bool(RDLibraryAsset const&)> const& matches) const
{
    OS_ASSERT_NONFATAL(OsDispatchQueue::isMainThread(), OsMainThreadMessage);
    for (auto const& asset : assets()) {
        if (matches(asset))
            return asset;
    }
    return std::nullopt;
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithAssetID(std::string const& assetID) const
{
    if (assetID.empty())
        return std::nullopt;
    // Asset identifiers are compared without regard to case, as the stores keep them.
    auto key = RDLibraryDetail::lowercase(assetID);
    return firstAsset([&](auto const& asset) { return RDLibraryDetail::lowercase(asset.assetID) == key; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithStoreID(std::string const& storeID) const
{
    if (storeID.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.storeID == storeID; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithEpubID(std::string const& epubID) const
{
    if (epubID.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.epubID == epubID; });
}

std::optional<RDLibraryAsset> RDLibrary::libraryAssetOnMainQueueWithFileName(std::string const& fileName) const
{
    if (fileName.empty())
        return std::nullopt;
    return firstAsset([&](auto const& asset) { return asset.fileName == fileName; });
}

void RDLibrary::migrateLibraryIfNeeded()
{
    RDLibraryDetail::log().info("migrateLibraryIfNeeded: {} data sources", int64_t(m_dataSources.size()));
}

void RDLibrary::cleanupDefaultCollections() { }

void RDLibrary::bootstrapSamplesCollectionIfNeeded() { }

void RDLibrary::checkDatabaseIntegrity() { }

void RDLibrary::addCustomOperationBlock(std::function<void()> block)
{
    if (block)
        OsDispatchQueue::main()->async(std::move(block));
}

std::string RDLibraryAssetIDFromURL(OsURL const& url)
{
    if (RDLibraryDetail::lowercase(url.host()) != "assetid")
        return {};
    // The first path component, percent escapes removed.
    auto path = url.percentEncodedPath();
    size_t start = path.find_first_not_of('/');
    if (start == std::string::npos)
        return {};
    size_t end = path.find('/', start);
    auto component = OsPercentDecode(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    return component.value_or(std::string());
}
