#include "RDLibraryDataSource.h"

std::shared_ptr<RDLibraryDataSource> RDLibraryDataSource::create(std::string identifier)
{
    return std::shared_ptr<RDLibraryDataSource>(new RDLibraryDataSource(std::move(identifier)));
}

std::vector<RDLibraryAsset> RDLibraryDataSource::assets() const
{
    std::lock_guard lock(m_lock);
    return m_assets;
}

void RDLibraryDataSource::setAssets(std::vector<RDLibraryAsset> assets)
{
    for (auto& asset : assets)
        asset.dataSourceIdentifier = m_identifier;
    std::lock_guard lock(m_lock);
    m_assets = std::move(assets);
}

void RDLibraryDataSource::reloadWithCompletion(std::function<void()> completion)
{
    ++m_reloadCount;
    if (completion)
        completion();
}
