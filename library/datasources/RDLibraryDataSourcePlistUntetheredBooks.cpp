#include "RDLibraryDataSourcePlistUntetheredBooks.h"

#include "DWLibraryUtility.h"
#include "QXJLibraryPlist.h"
#include "RDLibrary.h"

#include "OsFileManager.h"
#include "OsLog.h"

RDLibraryDataSourcePlistUntetheredBooks::RDLibraryDataSourcePlistUntetheredBooks(Provider const& provider, CoverHelper const& coverHelper,
    MetadataCache const& metadataCache)
    : RDLibraryDataSourcePlist(1, untetheredIdentifier, provider, coverHelper, metadataCache)
    , m_moveUbiquitousBooksToLocalSerialQueue(OsDispatchQueue::createSerial("RDLibraryDataSourcePlist.moveUbiquitousBooksToLocalSerialQueue"))
{
}

std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks> RDLibraryDataSourcePlistUntetheredBooks::untetheredBooksPlistDataSource(
    Provider const& provider, CoverHelper const& coverHelper, MetadataCache const& metadataCache)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePlistUntetheredBooks>(new RDLibraryDataSourcePlistUntetheredBooks(provider, coverHelper, metadataCache));
    source->didCreate();
    return source;
}

bool RDLibraryDataSourcePlistUntetheredBooks::wantsPlistEntry(OsDictionary const& entry)
{
    return !QXJLibraryPlist::isSampleFromPlistEntry(&entry);
}

void RDLibraryDataSourcePlistUntetheredBooks::q_updateUniqueIDIfNeededInMutableEntry(OsDictionary& entry, OsDictionary const& original)
{
    std::string identifier;
    bool const supplementalPDF = QXJLibraryPlist::isSupplementalContentFromPlistEntry(&original) && contentTypeFromPlistEntry(original, false) == 3;
    if (supplementalPDF)
        identifier = QXJLibraryPlist::uniqueIdFromPlistEntry(&original).value_or("");
    else
        identifier = QXJLibraryPlist::storeIdFromPlistEntry(&original).value_or(QXJLibraryPlist::uniqueIdFromPlistEntry(&original).value_or(""));
    if (identifier.empty() && !QXJLibraryPlist::permlinkFromPlistEntry(&original) && !original["Inserted-By-Folira"].boolValue()) {
        auto fullPath = entry[fullPathKey].stringValue();
        if (!fullPath.empty()) {
            auto& cache = q_fullPathToAssetID();
            if (auto cached = cache.find(fullPath); cached != cache.end()) {
                identifier = cached->second;
            } else if (auto derived = DWLibraryUtility::identifierFromBookPath(fullPath)) {
                identifier = *derived;
                cache[fullPath] = identifier;
            }
        }
    }
    if (!identifier.empty())
        entry.set(QXJLibraryPlist::keyNameForUniqueId(), identifier);
}

bool RDLibraryDataSourcePlistUntetheredBooks::isEligibleLocalBookToBeMadeUbiquitous(RDAssetRef const& asset) const
{
    auto plistAsset = std::dynamic_pointer_cast<RDPlistAsset>(asset);
    if (!plistAsset || plistAsset->dataSourceIdentifier() != identifier())
        return false;
    bool const local = plistAsset->storeID().empty() || (plistAsset->isSupplementalContent() && plistAsset->contentType() == 3);
    return local && !plistAsset->permlink().isValid() && !plistAsset->isRestoring();
}

void RDLibraryDataSourcePlistUntetheredBooks::fetchAllLocalBooksEligibleToBeMadeUbiquitousWithCompletion(RDAssetsCompletion completion)
{
    auto weak = weakAs<RDLibraryDataSourcePlistUntetheredBooks>();
    fetchAssetIDsWithCompletion([weak, completion](std::optional<std::vector<std::string>> ids, std::optional<OsError> error) {
        auto self = weak.lock();
        if (!self || !ids || ids->empty()) {
            if (completion)
                completion(std::nullopt, error);
            return;
        }
        self->fetchAssetsWithIDs(*ids, [weak, completion](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError> error) {
            std::vector<RDAssetRef> eligible;
            if (auto self = weak.lock()) {
                for (auto const& asset : assets.value_or(std::vector<RDAssetRef> {})) {
                    if (self->isEligibleLocalBookToBeMadeUbiquitous(asset))
                        eligible.push_back(asset);
                }
            }
            if (completion)
                completion(eligible, error);
        });
    });
}

void RDLibraryDataSourcePlistUntetheredBooks::fetchLocalAssetWithID(std::string const& assetID, RDAssetCompletion completion)
{
    if (assetID.empty()) {
        if (completion)
            completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "No asset identifier"));
        return;
    }
    fetchAssetsWithIDs({ assetID }, [completion](std::optional<std::vector<RDAssetRef>> assets, std::optional<OsError>) {
        auto asset = assets && !assets->empty() ? std::dynamic_pointer_cast<RDPlistAsset>(assets->front()) : nullptr;
        if (completion)
            completion(asset, std::nullopt);
    });
}

void RDLibraryDataSourcePlistUntetheredBooks::makeBooksLocal(std::vector<RDAssetRef> const& assets, RDBoolCompletion completion)
{
    if (assets.empty()) {
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    m_moveUbiquitousBooksToLocalSerialQueue->async([weak = weakAs<RDLibraryDataSourcePlistUntetheredBooks>(), assets, completion] {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                OsDispatchQueue::main()->async([completion] { completion(false, std::nullopt); });
            return;
        }
        auto manager = OsFileManager::defaultManager();
        auto destinationFolder = QXJLibraryPlist::purchasesRepositoryPath();
        std::vector<RDAssetRef> moved;
        std::optional<OsError> lastError;
        for (auto const& asset : assets) {
            if (!asset)
                continue;
            auto source = asset->url();
            auto name = manager->nonCollidingNameForFileName(source.lastPathComponent(), destinationFolder);
            auto destination = OsURL::fileURL(destinationFolder + "/" + name);
            auto local = self->plistAssetWithAsset(asset, destination);
            if (!local)
                continue;
            if (auto status = manager->createDirectoryAtPath(destinationFolder, true); !status) {
                lastError = status.error();
                continue;
            }
            if (auto status = manager->moveItemAtURL(source, destination); !status) {
                lastError = status.error();
                continue;
            }
            moved.push_back(local);
        }
        if (moved.empty()) {
            if (completion)
                OsDispatchQueue::main()->async([completion, lastError] { completion(false, lastError); });
            return;
        }
        self->addPlistAssets(moved, [weak, moved, lastError, completion](bool success, std::optional<OsError> error) {
            if (auto self = weak.lock()) {
                if (auto owner = self->library())
                    owner->libraryDataSourceAddedAssets(*self, moved);
                self->reload();
            }
            if (completion)
                completion(success, error ? error : lastError);
        });
    });
}
