#pragma once

#include "RDLibraryAssetProvider.h"
#include "RDLibraryDataSource.h"

#include "OsURL.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The library model over the enabled data sources. The library made last by
// instantiateLibraryWithDataSources is the default library; it is kept there
// strongly, so holders elsewhere may keep it weakly.
class RDLibrary : public OsObject, public RDLibraryAssetProvider {
public:
    static std::shared_ptr<RDLibrary> instantiateLibraryWithDataSources(std::vector<std::shared_ptr<RDLibraryDataSource>>);
    static std::shared_ptr<RDLibrary> defaultLibrary();
    // Forgets the default library (tests, termination).
    static void resetDefaultLibrary();

    std::vector<std::shared_ptr<RDLibraryDataSource>> dataSources() const { return m_dataSources; }
    std::shared_ptr<RDLibraryDataSource> dataSourceWithIdentifier(std::string const&) const;

    std::shared_ptr<OsObject> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsObject> delegate) { m_delegate = std::move(delegate); }

    // All assets, one per asset identifier, from the best-ranked source.
    std::vector<RDLibraryAsset> assets() const;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithAssetID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithStoreID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithEpubID(std::string const&) const override;
    std::optional<RDLibraryAsset> libraryAssetOnMainQueueWithFileName(std::string const&) const override;

    // Launch maintenance; each is safe to call more than once.
    void migrateLibraryIfNeeded();
    void cleanupDefaultCollections();
    void bootstrapSamplesCollectionIfNeeded();
    void checkDatabaseIntegrity();
    void addCustomOperationBlock(std::function<void()>);

    std::string className() const override { return "RDLibrary"; }

private:
    RDLibrary() = default;
    std::optional<RDLibraryAsset> firstAsset(std::function<bool(RDLibraryAsset const&)> const&) const;

    std::vector<std::shared_ptr<RDLibraryDataSource>> m_dataSources;
    std::weak_ptr<OsObject> m_delegate;
};

// The asset identifier a URL carries ("folira://assetid/<id>"), or an empty string.
std::string RDLibraryAssetIDFromURL(OsURL const&);
