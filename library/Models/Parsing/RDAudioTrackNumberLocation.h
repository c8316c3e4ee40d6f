#pragma once

#include "RDAudioLocation.h"

// An audio location that also names the media library's track.
class RDAudioTrackNumberLocation : public RDAudioLocation {
public:
    static std::shared_ptr<RDAudioTrackNumberLocation> create(int64_t ordinal, double offset, uint64_t persistentID);

    uint64_t persistentID() const { return m_persistentID; }

    bool isEqual(RDLocation const& other) const override;
    std::shared_ptr<RDLocation> makeEmpty() const override { return create(0, 0, 0); }
    uint64_t hash() const override;
    std::string stringValue() const override;
    std::string description() const override;
    std::string className() const override { return "RDAudioTrackNumberLocation"; }

private:
    RDAudioTrackNumberLocation(int64_t ordinal, double offset, uint64_t persistentID)
        : RDAudioLocation(ordinal, offset), m_persistentID(persistentID) { }
    uint64_t m_persistentID { 0 };
};
