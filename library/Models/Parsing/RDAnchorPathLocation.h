#pragma once

#include "RDAnchorLocation.h"

// An anchor in the document at a path (href without fragment); finds its
// document again by the path when the spine changed.
class RDAnchorPathLocation : public RDAnchorLocation {
public:
    // Ordinal −1; anchor ← the fragment, path ← the string without it.
    static std::shared_ptr<RDAnchorPathLocation> createWithPath(std::string const& pathWithFragment);
    static std::shared_ptr<RDAnchorPathLocation> create(int64_t ordinal, std::optional<std::string> anchor, std::optional<std::string> path);
    static std::shared_ptr<RDAnchorPathLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDAnchorPathLocation> deserializeLocationFromDictionary(OsDictionary const&);

    std::optional<std::string> const& path() const { return m_path; }

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, std::nullopt, std::nullopt); }
    uint64_t hash() const override;
    void updateOrdinalForBookInfo(PLBookInfo&) override;
    std::string stringValue() const override;
    std::string description() const override;
    std::string className() const override { return "RDAnchorPathLocation"; }
    void encodeWithCoder(OsArchiveCoder&) const override;
    OsStatus initWithCoder(OsArchiveDecoder&) override;

private:
    RDAnchorPathLocation(int64_t ordinal, std::optional<std::string> anchor, std::optional<std::string> path)
        : RDAnchorLocation(ordinal, std::move(anchor)), m_path(std::move(path)) { }
    std::optional<std::string> m_path;
};
