#pragma once

#include "RDLocation.h"

// A named anchor (fragment identifier) inside a document.
class RDAnchorLocation : public RDLocation {
public:
    static std::shared_ptr<RDAnchorLocation> create(int64_t ordinal, std::optional<std::string> anchor);
    static std::shared_ptr<RDAnchorLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDAnchorLocation> deserializeLocationFromDictionary(OsDictionary const&);

    std::optional<std::string> const& anchor() const { return m_anchor; }

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, std::nullopt); }
    uint64_t hash() const override;
    std::string stringValue() const override;
    std::string description() const override;
    std::string className() const override { return "RDAnchorLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

protected:
    RDAnchorLocation(int64_t ordinal, std::optional<std::string> anchor) : RDLocation(ordinal), m_anchor(std::move(anchor)) { }
    void readAnchorDictionary(OsDictionary const&);
    // This level's dictionary: "super", then "anchor" and "class" when there is an anchor.
    OsDictionary anchorDictionary() const;

    std::optional<std::string> m_anchor;
};

namespace RDLocationDictionary {
uint64_t stringHash(std::optional<std::string> const&);
}
