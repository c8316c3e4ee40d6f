#pragma once

#include "RDLibraryAsset.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class RDLibrary;

// The narrow view of the library that the newer modules hold.
class LibraryAssetProviding {
public:
    virtual ~LibraryAssetProviding() = default;
    virtual bool isDownloadable(RDLibraryAsset const&) const = 0;
    // The completions run once, on the main queue.
    virtual void isSideloadedAsset(std::string const& assetID, std::function<void(bool)> completion) const = 0;
    virtual void isStoreAsset(std::string const& assetID, std::function<void(bool)> completion) const = 0;
    virtual std::optional<RDLibraryAsset> libraryAsset(std::string const& assetID) const = 0;
    virtual std::optional<std::string> seriesTitle(std::string const& assetID) const = 0;
};

// The library model seen through that view; it holds the library weakly.
class RDLibraryAssetProviding : public LibraryAssetProviding {
public:
    explicit RDLibraryAssetProviding(std::weak_ptr<RDLibrary> library) : m_library(std::move(library)) { }

    // A book kept in the cloud and not yet on the device or on its way.
    bool isDownloadable(RDLibraryAsset const&) const override;
    void isSideloadedAsset(std::string const& assetID, std::function<void(bool)> completion) const override;
    void isStoreAsset(std::string const& assetID, std::function<void(bool)> completion) const override;
    std::optional<RDLibraryAsset> libraryAsset(std::string const& assetID) const override;
    // The title of the series the book belongs to.
    std::optional<std::string> seriesTitle(std::string const& assetID) const override;

    // The asset of a permanent or a temporary identifier, from any thread.
    static std::optional<RDLibraryAsset> libraryAssetWithPermanentOrTemporaryAssetID(RDLibrary const&, std::string const& assetID);

private:
    void askInBackground(std::string const& assetID, bool wantStore, std::function<void(bool)> completion) const;
    std::weak_ptr<RDLibrary> m_library;
};
