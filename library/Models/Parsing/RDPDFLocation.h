#pragma once

#include "RDPageLocation.h"

#include <optional>
#include <string>

// A page of a PDF book that also remembers a text selection, kept as the
// selection's HTML compressed: an 8-byte little-endian count of the
// uncompressed UTF-8 bytes, then one zlib stream (level 9). Equality, hash
// and copies are those of the page location (a copy carries no selection).
class RDPDFLocation : public RDPageLocation {
public:
    static std::shared_ptr<RDPDFLocation> create(int64_t ordinal, uint64_t pageOffset, std::optional<OsData> serialData = std::nullopt);
    // A location for the selection's HTML on a page (ordinal 0).
    static std::shared_ptr<RDPDFLocation> locationForSelectionHTML(std::string const& html, uint64_t pageOffset);
    static std::shared_ptr<RDPDFLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDPDFLocation> deserializeLocationFromDictionary(OsDictionary const&);

    // Nothing for empty text.
    static std::optional<OsData> serialDataFromString(std::string const& html);
    // The text back; nothing when the data is damaged.
    static std::optional<std::string> stringFromSerialData(OsData const&);

    std::optional<OsData> const& serialData() const { return m_serialData; }
    void setSerialData(std::optional<OsData> data) { m_serialData = std::move(data); }
    std::optional<std::string> serialString() const;

    // Nothing without serial data.
    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, 0); }
    std::string stringValue() const override;
    std::string className() const override { return "RDPDFLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

private:
    RDPDFLocation(int64_t ordinal, uint64_t pageOffset) : RDPageLocation(ordinal, pageOffset) { }

    std::optional<OsData> m_serialData;
};
