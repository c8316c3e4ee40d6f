#pragma once

#include "RDLocation.h"

// A time offset (seconds) within the audio track of the ordinal.
class RDAudioLocation : public RDLocation {
public:
    static std::shared_ptr<RDAudioLocation> create(int64_t ordinal, double offset);
    static std::shared_ptr<RDAudioLocation> createWithLocationDictionary(OsDictionary const&);
    static std::shared_ptr<RDAudioLocation> deserializeLocationFromDictionary(OsDictionary const&);

    double offset() const { return m_offset; }
    void setOffset(double offset) { m_offset = offset; }

    std::optional<OsDictionary> serializeLocationToDictionary() const override;
    bool isEqual(RDLocation const& other) const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, 0); }
    uint64_t hash() const override;
    std::string stringValue() const override;
    std::string description() const override;
    std::string className() const override { return "RDAudioLocation"; }

protected:
    RDAudioLocation(int64_t ordinal, double offset) : RDLocation(ordinal), m_offset(offset) { }

private:
    double m_offset { 0 };
};
