#include "RDLibraryDataSource.h"

#include "RDLibrary.h"

#include "OsZipError.h"

OsError RDLibraryDataSourceError(int64_t code, std::string const& description)
{
    return OsError(kRDLibraryDataSourceDomain, code, description);
}

OsError RDImportFailureError(int64_t code, std::string const& description, std::string const& reason)
{
    auto error = RDLibraryDataSourceError(code, description);
    if (!reason.empty())
        error.userInfo().set(kRDImportFailureReasonKey, reason);
    return error;
}

std::string RDImportFailureReason(OsError const& error)
{
    for (OsError const* current = &error; current; current = current->underlyingError().get()) {
        if (auto reason = current->userInfo().find(kRDImportFailureReasonKey); reason && reason->isString())
            return reason->stringValue();
        if (current->domain() != OsZipErrorDomain)
            continue;
        switch (OsZipError(current->code())) {
        case OsZipError::UnsafePath: return "unsafe path";
        case OsZipError::TooLarge: return "too large";
        case OsZipError::NotAZip: return "not an EPUB";
        case OsZipError::Truncated:
        case OsZipError::BadCRC:
        case OsZipError::UnsupportedMethod:
        case OsZipError::SizeMismatch:
        case OsZipError::Corrupt: return "damaged archive";
        case OsZipError::IOError:
        case OsZipError::Cancelled:
        case OsZipError::NotFound: break;
        }
    }
    return {};
}

std::shared_ptr<RDLibraryDataSource> RDLibraryDataSource::create(std::string identifier)
{
    return std::shared_ptr<RDLibraryDataSource>(new RDLibraryDataSource(std::move(identifier)));
}

std::shared_ptr<RDLibrary> RDLibraryDataSource::library() const
{
    std::lock_guard lock(m_lock);
    return m_library.lock();
}

void RDLibraryDataSource::setLibrary(std::weak_ptr<RDLibrary> library)
{
    std::lock_guard lock(m_lock);
    m_library = std::move(library);
}

std::vector<RDLibraryAsset> RDLibraryDataSource::assets() const
{
    return *assetsSnapshot();
}

std::shared_ptr<std::vector<RDLibraryAsset> const> RDLibraryDataSource::assetsSnapshot() const
{
    std::lock_guard lock(m_lock);
    return m_assets;
}

void RDLibraryDataSource::setAssets(std::vector<RDLibraryAsset> assets)
{
    for (auto& asset : assets)
        asset.dataSourceIdentifier = m_identifier;
    auto list = std::make_shared<std::vector<RDLibraryAsset> const>(std::move(assets));
    std::lock_guard lock(m_lock);
    m_assets = std::move(list);
}

void RDLibraryDataSource::reloadWithCompletion(std::function<void()> completion)
{
    ++m_reloadCount;
    auto owner = library();
    if (owner && isFetchingSource()) {
        owner->reloadDataSource(*this, std::move(completion));
        return;
    }
    if (completion)
        completion();
}

void RDLibraryDataSource::bookCoverForLibraryAssetProperties(OsDictionary const&, OsSize, RDCoverCompletion completion)
{
    if (completion)
        completion(std::nullopt, std::nullopt);
}

void RDLibraryDataSource::deleteAssets(std::vector<RDLibraryAsset> const&, bool, RDBoolCompletion completion)
{
    if (completion)
        completion(false, std::nullopt);
}

bool RDLibraryDataSource::canImportURL(OsURL const&, bool, OsDictionary const&) { return false; }
bool RDLibraryDataSource::importURL(OsURL const&, bool, OsDictionary const&, RDAssetCompletion) { return false; }

bool RDLibraryDataSource::importURLHandingOff(OsURL const& url, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion,
    std::function<void()> handedOff)
{
    if (!handedOff)
        return importURL(url, openInPlace, options, std::move(completion));
    return importURL(url, openInPlace, options,
        [completion = std::move(completion), handedOff = std::move(handedOff)](RDAssetRef asset, std::optional<OsError> error) {
            handedOff();
            if (completion)
                completion(std::move(asset), std::move(error));
        });
}
bool RDLibraryDataSource::updateURL(OsURL const&, RDAssetCompletion) { return false; }
bool RDLibraryDataSource::examineURL(OsURL const&, RDAssetCompletion) { return false; }
bool RDLibraryDataSource::resolveLibraryAsset(RDLibraryAsset const&, RDErrorCompletion) { return false; }
bool RDLibraryDataSource::prioritizeImport(RDLibraryAsset const&, RDBoolCompletion) { return false; }

void RDLibraryDataSource::assetForLibraryAsset(RDLibraryAsset const& asset, RDAssetCompletion completion)
{
    if (completion)
        completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, identifier() + " has no asset " + asset.assetID));
}

bool RDLibraryDataSource::resolveLibraryAssetWithOptions(RDLibraryAsset const&, OsDictionary const&, RDErrorCompletion) { return false; }
bool RDLibraryDataSource::updateAssetFromURL(RDAssetRef const&, OsURL const&, RDBoolCompletion) { return false; }
bool RDLibraryDataSource::updateAssetCoverArt(RDAssetRef const&, OsData const&, RDBoolCompletion) { return false; }
bool RDLibraryDataSource::updateAssetUserEditedTitle(RDAssetRef const&, std::string const&, RDBoolCompletion) { return false; }
bool RDLibraryDataSource::updateAssetIsEphemeral(RDAssetRef const&, bool, RDBoolCompletion) { return false; }
bool RDLibraryDataSource::applyPendingUpdateForAsset(RDAssetRef const&, RDBoolCompletion) { return false; }
bool RDLibraryDataSource::assetAccountIdentifiersForAsset(RDAssetRef const&, RDAccountIdentifiersCompletion) { return false; }
bool RDLibraryDataSource::fetchAssetsWithCompletion(RDAssetsCompletion) { return false; }
bool RDLibraryDataSource::fetchAssetIDsWithCompletion(RDAssetIDsCompletion) { return false; }
bool RDLibraryDataSource::fetchAssetsWithIDs(std::vector<std::string> const&, RDAssetsCompletion) { return false; }
bool RDLibraryDataSource::migrateWithMoc(std::shared_ptr<OsManagedObjectContext> const&) { return false; }
