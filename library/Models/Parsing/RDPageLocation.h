#pragma once

#include "RDLocation.h"

// A page within a document (from 0).
class RDPageLocation : public RDLocation {
public:
    static std::shared_ptr<RDPageLocation> create(int64_t ordinal, uint64_t pageOffset);
    static std::shared_ptr<RDPageLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDPageLocation> deserializeLocationFromDictionary(OsDictionary const&);

    virtual uint64_t pageOffset() const { return m_pageOffset; }
    void setPageOffset(uint64_t offset) { m_pageOffset = offset; }

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    uint64_t hash() const override;
    std::shared_ptr<RDLocation> copy() const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, 0); }
    std::string stringValue() const override;
    std::string description() const override;
    std::string className() const override { return "RDPageLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

protected:
    RDPageLocation(int64_t ordinal, uint64_t pageOffset) : RDLocation(ordinal), m_pageOffset(pageOffset) { }
    bool readPageDictionary(OsDictionary const&);

private:
    uint64_t m_pageOffset { 0 };
};
