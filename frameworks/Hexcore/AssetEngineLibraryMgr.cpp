#include "AssetEngineLibraryMgr.h"

#include <filesystem>

std::shared_ptr<AssetEngineLibraryMgr> AssetEngineLibraryMgr::create()
{
    return std::shared_ptr<AssetEngineLibraryMgr>(new AssetEngineLibraryMgr());
}

std::string AssetEngineLibraryMgr::keyForURL(OsURL const& url)
{
    auto path = std::filesystem::path(url.path()).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string AssetEngineLibraryMgr::assetIDForAssetAtURLOnMainThread(OsURL const& url) const
{
    std::lock_guard guard(m_lock);
    auto it = m_assetIDs.find(keyForURL(url));
    return it == m_assetIDs.end() ? std::string() : it->second;
}

std::string AssetEngineLibraryMgr::pageProgressionDirectionForAssetAtURLOnMainThread(OsURL const& url) const
{
    std::lock_guard guard(m_lock);
    auto it = m_pageProgression.find(keyForURL(url));
    return it == m_pageProgression.end() ? std::string() : it->second;
}

std::optional<OsDictionary> AssetEngineLibraryMgr::metadataForAssetAtURL(OsURL const& url, bool) const
{
    std::lock_guard guard(m_lock);
    auto it = m_metadata.find(keyForURL(url));
    if (it == m_metadata.end())
        return std::nullopt;
    return it->second;
}

void AssetEngineLibraryMgr::setAssetIDForAssetAtURL(std::string assetID, OsURL const& url)
{
    std::lock_guard guard(m_lock);
    m_assetIDs[keyForURL(url)] = std::move(assetID);
}

void AssetEngineLibraryMgr::setMetadataForAssetAtURL(std::optional<OsDictionary> metadata, OsURL const& url)
{
    std::lock_guard guard(m_lock);
    if (metadata)
        m_metadata[keyForURL(url)] = std::move(*metadata);
    else
        m_metadata.erase(keyForURL(url));
}

void AssetEngineLibraryMgr::setPageProgressionDirectionForAssetAtURL(std::string direction, OsURL const& url)
{
    std::lock_guard guard(m_lock);
    m_pageProgression[keyForURL(url)] = std::move(direction);
}

void AssetEngineLibraryMgr::removeAssetAtURL(OsURL const& url)
{
    std::lock_guard guard(m_lock);
    auto key = keyForURL(url);
    m_assetIDs.erase(key);
    m_metadata.erase(key);
    m_pageProgression.erase(key);
}

std::shared_ptr<AssetEngine> AssetEngine::sharedInstance()
{
    static std::shared_ptr<AssetEngine> instance(new AssetEngine());
    return instance;
}

std::shared_ptr<AssetEngineLibraryMgr> AssetEngine::libraryMgr() const
{
    std::lock_guard guard(m_lock);
    if (!m_libraryMgr)
        const_cast<AssetEngine*>(this)->m_libraryMgr = AssetEngineLibraryMgr::create();
    return m_libraryMgr;
}

void AssetEngine::setLibraryMgr(std::shared_ptr<AssetEngineLibraryMgr> libraryMgr)
{
    std::lock_guard guard(m_lock);
    m_libraryMgr = std::move(libraryMgr);
}
