#pragma once

#include "RDLibraryAsset.h"

#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Declares a property of an asset with a locked getter and setter, so that
// readers on any thread see whole values while the owning source fills it.
#define RD_ASSET_PROPERTY(Type, getter, setter, member)        \
public:                                                        \
    Type getter() const                                        \
    {                                                          \
        std::lock_guard propertyGuard(m_propertyLock);         \
        return member;                                         \
    }                                                          \
    void setter(Type value)                                    \
    {                                                          \
        std::lock_guard propertyGuard(m_propertyLock);         \
        member = std::move(value);                             \
    }                                                          \
                                                               \
private:                                                       \
    Type member {};

// One book as a data source describes it to the library model. Sources fill
// an asset before they publish it; afterwards its accessors may be read from
// any thread. Values a source does not know stay empty, false or 0.
class RDAsset : public OsObject {
public:
    static std::shared_ptr<RDAsset> create() { return std::shared_ptr<RDAsset>(new RDAsset); }

    // The model's value form of this asset.
    RDLibraryAsset libraryAsset() const;
    // One line naming the asset's identifiers, title, state and source.
    std::string description() const;
    std::string className() const override { return "RDAsset"; }

    // Members a source may or may not provide.
    virtual std::optional<std::string> storeFrontID() const { return std::nullopt; }
    virtual std::optional<std::string> seriesID() const { return std::nullopt; }
    virtual std::optional<bool> isStoreAudiobook() const { return std::nullopt; }
    virtual std::optional<double> duration() const { return std::nullopt; }

    RD_ASSET_PROPERTY(std::string, accountID, setAccountID, m_accountID)
    RD_ASSET_PROPERTY(std::string, assetID, setAssetID, m_assetID)
    RD_ASSET_PROPERTY(std::string, storeID, setStoreID, m_storeID)
    RD_ASSET_PROPERTY(std::string, temporaryAssetID, setTemporaryAssetID, m_temporaryAssetID)
    RD_ASSET_PROPERTY(std::string, author, setAuthor, m_author)
    RD_ASSET_PROPERTY(std::string, title, setTitle, m_title)
    RD_ASSET_PROPERTY(std::string, sortTitle, setSortTitle, m_sortTitle)
    RD_ASSET_PROPERTY(std::string, sortAuthor, setSortAuthor, m_sortAuthor)
    // Invalid (empty) when the asset has no file.
    RD_ASSET_PROPERTY(OsURL, url, setUrl, m_url)
    RD_ASSET_PROPERTY(std::string, genre, setGenre, m_genre)
    RD_ASSET_PROPERTY(std::string, dataSourceIdentifier, setDataSourceIdentifier, m_dataSourceIdentifier)
    RD_ASSET_PROPERTY(bool, isSample, setSample, m_sample)
    RD_ASSET_PROPERTY(bool, isProof, setProof, m_proof)
    RD_ASSET_PROPERTY(bool, isCompressed, setCompressed, m_compressed)
    RD_ASSET_PROPERTY(bool, isLocked, setLocked, m_locked)
    RD_ASSET_PROPERTY(bool, isEphemeral, setEphemeral, m_ephemeral)
    RD_ASSET_PROPERTY(int64_t, generation, setGeneration, m_generation)
    RD_ASSET_PROPERTY(int64_t, fileSize, setFileSize, m_fileSize)
    // 1 EPUB, 3 PDF, 4 rich-book package, 5 series container, 6 audiobook.
    RD_ASSET_PROPERTY(int16_t, contentType, setContentType, m_contentType)
    // 1 present and can be opened, 2 being restored from a backup.
    RD_ASSET_PROPERTY(int16_t, state, setState, m_state)
    RD_ASSET_PROPERTY(std::optional<bool>, isExplicit, setIsExplicit, m_isExplicit)
    RD_ASSET_PROPERTY(std::optional<OsDate>, dataSourceInsertionDate, setDataSourceInsertionDate, m_dataSourceInsertionDate)
    RD_ASSET_PROPERTY(std::optional<OsDate>, releaseDate, setReleaseDate, m_releaseDate)
    RD_ASSET_PROPERTY(std::optional<OsDate>, purchaseDate, setPurchaseDate, m_purchaseDate)
    RD_ASSET_PROPERTY(std::optional<OsDate>, expectedDate, setExpectedDate, m_expectedDate)
    RD_ASSET_PROPERTY(std::optional<OsDate>, lastOpenDate, setLastOpenDate, m_lastOpenDate)
    RD_ASSET_PROPERTY(bool, shouldDisableOptimizeSpeed, setShouldDisableOptimizeSpeed, m_shouldDisableOptimizeSpeed)
    RD_ASSET_PROPERTY(bool, shouldDisableTouchEmulation, setShouldDisableTouchEmulation, m_shouldDisableTouchEmulation)
    RD_ASSET_PROPERTY(int16_t, desktopSupportLevel, setDesktopSupportLevel, m_desktopSupportLevel)
    RD_ASSET_PROPERTY(std::string, scrollDirection, setScrollDirection, m_scrollDirection)
    RD_ASSET_PROPERTY(int64_t, pageCount, setPageCount, m_pageCount)
    RD_ASSET_PROPERTY(int64_t, rating, setRating, m_rating)
    RD_ASSET_PROPERTY(std::optional<OsDate>, updateDate, setUpdateDate, m_updateDate)
    // A number, or null when unknown.
    RD_ASSET_PROPERTY(OsValue, versionNumber, setVersionNumber, m_versionNumber)
    RD_ASSET_PROPERTY(std::string, versionNumberHumanReadable, setVersionNumberHumanReadable, m_versionNumberHumanReadable)
    RD_ASSET_PROPERTY(std::string, bookDescription, setBookDescription, m_bookDescription)
    RD_ASSET_PROPERTY(std::string, comments, setComments, m_comments)
    RD_ASSET_PROPERTY(std::string, kind, setKind, m_kind)
    RD_ASSET_PROPERTY(std::string, year, setYear, m_year)
    RD_ASSET_PROPERTY(std::string, grouping, setGrouping, m_grouping)
    RD_ASSET_PROPERTY(bool, computedRating, setComputedRating, m_computedRating)
    RD_ASSET_PROPERTY(int64_t, metadataMigrationVersion, setMetadataMigrationVersion, m_metadataMigrationVersion)
    RD_ASSET_PROPERTY(bool, isDevelopment, setDevelopment, m_development)
    RD_ASSET_PROPERTY(bool, isSupplementalContent, setSupplementalContent, m_supplementalContent)
    RD_ASSET_PROPERTY(std::string, storePlaylistID, setStorePlaylistID, m_storePlaylistID)

public:
    bool isPresent() const { return state() == 1; }

protected:
    RDAsset() = default;
    mutable std::mutex m_propertyLock;
};

using RDAssetRef = std::shared_ptr<RDAsset>;
