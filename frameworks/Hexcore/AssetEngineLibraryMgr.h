#pragma once

#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

inline constexpr char const* AssetEngineErrorDomain = "AssetEngineErrorDomain";
inline constexpr char const* AssetEngineErrorAssetURLUserInfoKey = "AssetEngineErrorAssetURLUserInfoKey";
inline constexpr char const* AssetEngineErrorLibraryMgrInfoUserInfoKey = "AssetEngineErrorLibraryMgrInfoUserInfoKey";

// What the asset engine's library manager answers about a book file: its
// asset identifier and its library metadata entry. Until the import path
// fills it, assets are registered explicitly (tests, the importer).
class AssetEngineLibraryMgr : public OsObject {
public:
    static std::shared_ptr<AssetEngineLibraryMgr> create();

    // Empty when the file is not a known asset.
    std::string assetIDForAssetAtURLOnMainThread(OsURL const&) const;
    std::string pageProgressionDirectionForAssetAtURLOnMainThread(OsURL const&) const;
    // The asset's library metadata entry; needsCoordination asks for a
    // coordinated read of the entry's list file.
    std::optional<OsDictionary> metadataForAssetAtURL(OsURL const&, bool needsCoordination) const;

    // Registration (by file path).
    void setAssetIDForAssetAtURL(std::string assetID, OsURL const&);
    void setMetadataForAssetAtURL(std::optional<OsDictionary>, OsURL const&);
    void setPageProgressionDirectionForAssetAtURL(std::string, OsURL const&);
    void removeAssetAtURL(OsURL const&);

private:
    AssetEngineLibraryMgr() = default;
    static std::string keyForURL(OsURL const&);

    mutable std::mutex m_lock;
    std::map<std::string, std::string> m_assetIDs;
    std::map<std::string, OsDictionary> m_metadata;
    std::map<std::string, std::string> m_pageProgression;
};

// The asset engine: owner of the library manager.
class AssetEngine : public OsObject {
public:
    static std::shared_ptr<AssetEngine> sharedInstance();
    std::shared_ptr<AssetEngineLibraryMgr> libraryMgr() const;
    void setLibraryMgr(std::shared_ptr<AssetEngineLibraryMgr>);

private:
    AssetEngine() = default;
    mutable std::mutex m_lock;
    std::shared_ptr<AssetEngineLibraryMgr> m_libraryMgr;
};
