#pragma once

#include "HXCFI.h"
#include "RDLocation.h"

class RDEpubLocation;

// A reading position or range as an EPUB canonical fragment identifier, the
// form in which the plug-in readers store positions and annotations. The
// ordinal is the CFI's spine index; setting it rewrites the CFI.
class RDEpubCFILocation : public RDLocation {
public:
    static std::shared_ptr<RDEpubCFILocation> unknownLocation();
    static OsResult<std::shared_ptr<RDEpubCFILocation>> locationForCFI(std::string const& cfiString) { return createWithCFIString(cfiString); }
    // Page offset "not found".
    static std::shared_ptr<RDEpubCFILocation> create(std::shared_ptr<HXCFI> cfi);
    // Logs and answers the parse error when the text is not a CFI.
    static OsResult<std::shared_ptr<RDEpubCFILocation>> createWithCFIString(std::string const& cfiString);
    // Nothing when "cfi" does not parse (logged). Page offset 0.
    static std::shared_ptr<RDEpubCFILocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDEpubCFILocation> deserializeLocationFromDictionary(OsDictionary const&);
    static std::string stringByEscapingString(std::string const& text) { return HXCFI::stringByEscapingString(text); }

    std::shared_ptr<HXCFI> const& cfi() const { return m_cfi; }
    void setCfi(std::shared_ptr<HXCFI> cfi) { m_cfi = std::move(cfi); }
    std::string cfiString() const { return m_cfi ? m_cfi->string() : std::string(); }
    std::shared_ptr<RDEpubLocation> const& wk1EpubLocation() const { return m_wk1EpubLocation; }
    void setWk1EpubLocation(std::shared_ptr<RDEpubLocation> location) { m_wk1EpubLocation = std::move(location); }
    bool isPageLocation() const { return m_isPageLocation; }
    void setIsPageLocation(bool value) { m_isPageLocation = value; }
    uint64_t pageOffset() const { return m_pageOffset; }
    void setPageOffset(uint64_t offset) { m_pageOffset = offset; }

    int64_t ordinal() const override;
    // The CFI becomes absent when it cannot take the index.
    void setOrdinal(int64_t ordinal) override;
    void updateOrdinalForBookInfo(PLBookInfo&) override;

    // −1, 0, 1 as the CFIs compare; a location without CFI sorts first.
    int compare(RDEpubCFILocation const&) const;
    std::shared_ptr<RDEpubCFILocation> intersectWithRangeFromHeadOfToTailOf(RDEpubCFILocation const& head, RDEpubCFILocation const& tail) const;
    std::shared_ptr<RDEpubCFILocation> rebaseCFIWithHead(RDEpubCFILocation const& head) const;
    std::shared_ptr<RDEpubCFILocation> unionWithCFI(RDEpubCFILocation const&) const;
    std::shared_ptr<RDEpubCFILocation> ensureRange() const;
    OsResult<std::shared_ptr<RDEpubCFILocation>> locationWithAdjustedSpineIndex(int64_t index) const;
    std::shared_ptr<RDEpubCFILocation> head();

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    uint64_t hash() const override;
    std::shared_ptr<RDLocation> copy() const override;
    std::shared_ptr<RDLocation> makeEmpty() const override;
    std::string stringValue() const override { return cfiString(); }
    std::string description() const override;
    std::string debugDescription() const;
    std::string className() const override { return "RDEpubCFILocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

private:
    RDEpubCFILocation() : RDLocation(0) { }
    std::shared_ptr<RDEpubCFILocation> wrap(std::shared_ptr<HXCFI>) const;

    bool m_isPageLocation { false };
    std::shared_ptr<HXCFI> m_cfi;
    std::shared_ptr<RDEpubLocation> m_wk1EpubLocation;
    uint64_t m_pageOffset { 0 };
};
