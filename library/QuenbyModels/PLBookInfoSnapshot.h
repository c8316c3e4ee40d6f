#pragma once

#include "OsGeometry.h"
#include "OsObject.h"
#include "OsURL.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BEProtocolCacheItem;
class PLBookInfo;

// The few facts of a book record and one of its documents that loading,
// paginating, searching or rendering the document needs, copied on the
// record's queue so that the work can run on any thread later. Nothing
// updates a snapshot: a re-parse is seen only by snapshots made afterwards.
class PLBookInfoSnapshot : public OsObject {
public:
    static std::shared_ptr<PLBookInfoSnapshot> create();
    // Call on the record's context queue. An ordinal without a document takes
    // the first document; with no document at all the document values stay absent.
    static std::shared_ptr<PLBookInfoSnapshot> plqBookInfoSnapshotFromBookInfo(PLBookInfo&, int64_t ordinal);

    std::shared_ptr<BEProtocolCacheItem> const& cacheItem() const { return m_cacheItem; }
    void setCacheItem(std::shared_ptr<BEProtocolCacheItem> value) { m_cacheItem = std::move(value); }
    // 1 right to left, 0 otherwise.
    int64_t rdPageProgressionDirection() const { return m_rdPageProgressionDirection; }
    void setRdPageProgressionDirection(int64_t value) { m_rdPageProgressionDirection = value; }
    bool isFixedLayout() const { return m_isFixedLayout; }
    void setIsFixedLayout(bool value) { m_isFixedLayout = value; }
    std::optional<double> fixedLayoutWidth() const { return m_fixedLayoutWidth; }
    void setFixedLayoutWidth(std::optional<double> value) { m_fixedLayoutWidth = value; }
    std::optional<double> fixedLayoutHeight() const { return m_fixedLayoutHeight; }
    void setFixedLayoutHeight(std::optional<double> value) { m_fixedLayoutHeight = value; }
    bool obeyPageBreaks() const { return m_obeyPageBreaks; }
    void setObeyPageBreaks(bool value) { m_obeyPageBreaks = value; }
    bool shouldAllowRemoteInspection() const { return m_shouldAllowRemoteInspection; }
    void setShouldAllowRemoteInspection(bool value) { m_shouldAllowRemoteInspection = value; }
    bool respectImageSizeClassIsPrefix() const { return m_respectImageSizeClassIsPrefix; }
    void setRespectImageSizeClassIsPrefix(bool value) { m_respectImageSizeClassIsPrefix = value; }
    bool shouldDisableOptimizeSpeed() const { return m_shouldDisableOptimizeSpeed; }
    void setShouldDisableOptimizeSpeed(bool value) { m_shouldDisableOptimizeSpeed = value; }
    std::optional<std::string> const& respectImageSizeClass() const { return m_respectImageSizeClass; }
    void setRespectImageSizeClass(std::optional<std::string> value) { m_respectImageSizeClass = std::move(value); }
    std::optional<std::string> const& bookLanguage() const { return m_bookLanguage; }
    void setBookLanguage(std::optional<std::string> value) { m_bookLanguage = std::move(value); }
    std::optional<std::string> const& assetID() const { return m_assetID; }
    void setAssetID(std::optional<std::string> value) { m_assetID = std::move(value); }
    std::optional<std::string> const& manifestId() const { return m_manifestId; }
    void setManifestId(std::optional<std::string> value) { m_manifestId = std::move(value); }
    std::optional<int64_t> spineIndexInPackage() const { return m_spineIndexInPackage; }
    void setSpineIndexInPackage(std::optional<int64_t> value) { m_spineIndexInPackage = value; }
    std::optional<OsURL> const& url() const { return m_url; }
    void setUrl(std::optional<OsURL> value) { m_url = std::move(value); }

    // The fixed-layout width and height, 0 where absent.
    OsSize fixedLayoutSize() const { return { m_fixedLayoutWidth.value_or(0), m_fixedLayoutHeight.value_or(0) }; }

private:
    PLBookInfoSnapshot() = default;

    std::shared_ptr<BEProtocolCacheItem> m_cacheItem;
    int64_t m_rdPageProgressionDirection { 0 };
    bool m_isFixedLayout { false };
    std::optional<double> m_fixedLayoutWidth;
    std::optional<double> m_fixedLayoutHeight;
    bool m_obeyPageBreaks { false };
    bool m_shouldAllowRemoteInspection { false };
    bool m_respectImageSizeClassIsPrefix { false };
    bool m_shouldDisableOptimizeSpeed { false };
    std::optional<std::string> m_respectImageSizeClass;
    std::optional<std::string> m_bookLanguage;
    std::optional<std::string> m_assetID;
    std::optional<std::string> m_manifestId;
    std::optional<int64_t> m_spineIndexInPackage;
    std::optional<OsURL> m_url;
};
