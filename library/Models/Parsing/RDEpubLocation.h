#pragma once

#include "RDLocation.h"

// A range as the page scripts exchange it: start and end element paths with
// character offsets.
class RDEpubLocation : public RDLocation {
public:
    static std::shared_ptr<RDEpubLocation> create();
    static std::shared_ptr<RDEpubLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDEpubLocation> deserializeLocationFromDictionary(OsDictionary const&);

    std::optional<OsArray> const& startPath() const { return m_startPath; }
    void setStartPath(std::optional<OsArray> path) { m_startPath = std::move(path); }
    uint64_t startOffset() const { return m_startOffset; }
    void setStartOffset(uint64_t offset) { m_startOffset = offset; }
    std::optional<OsArray> const& endPath() const { return m_endPath; }
    void setEndPath(std::optional<OsArray> path) { m_endPath = std::move(path); }
    uint64_t endOffset() const { return m_endOffset; }
    void setEndOffset(uint64_t offset) { m_endOffset = offset; }
    bool singlePage() const { return m_singlePage; }
    void setSinglePage(bool singlePage) { m_singlePage = singlePage; }
    uint64_t pageOffset() const { return 0; }

    // For the page scripts; nothing unless both paths have an element.
    std::optional<OsDictionary> jsonObject() const;
    struct PageRange {
        int64_t location { 0 };
        int64_t length { 0 };
        bool operator==(PageRange const&) const = default;
    };
    PageRange adjustRangeForSinglePageMode(PageRange) const;

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(); }
    std::string stringValue() const override;
    std::string className() const override { return "RDEpubLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

private:
    RDEpubLocation() : RDLocation(0) { }
    std::optional<OsArray> m_startPath;
    uint64_t m_startOffset { 0 };
    std::optional<OsArray> m_endPath;
    uint64_t m_endOffset { 0 };
    bool m_singlePage { false };
};
