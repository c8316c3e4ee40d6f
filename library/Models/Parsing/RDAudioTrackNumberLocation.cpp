#include "RDAudioTrackNumberLocation.h"

#include <functional>

std::shared_ptr<RDAudioTrackNumberLocation> RDAudioTrackNumberLocation::create(int64_t ordinal, double offset, uint64_t persistentID)
{
    return std::shared_ptr<RDAudioTrackNumberLocation>(new RDAudioTrackNumberLocation(ordinal, offset, persistentID));
}

bool RDAudioTrackNumberLocation::isEqual(RDLocation const& other) const
{
    auto track = dynamic_cast<RDAudioTrackNumberLocation const*>(&other);
    return track && RDAudioLocation::isEqual(other) && track->persistentID() == m_persistentID;
}

uint64_t RDAudioTrackNumberLocation::hash() const
{
    return RDAudioLocation::hash() ^ uint64_t(std::hash<uint64_t>()(m_persistentID));
}

std::string RDAudioTrackNumberLocation::stringValue() const
{
    return "{ " + RDAudioLocation::stringValue() + ", persistentID:" + std::to_string(m_persistentID) + " }";
}

std::string RDAudioTrackNumberLocation::description() const
{
    return RDAudioLocation::description() + ", persistentID:" + std::to_string(m_persistentID);
}
