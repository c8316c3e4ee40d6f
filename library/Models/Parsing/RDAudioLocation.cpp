#include "RDAudioLocation.h"

#include <cstdio>
#include <functional>

std::shared_ptr<RDAudioLocation> RDAudioLocation::create(int64_t ordinal, double offset)
{
    return std::shared_ptr<RDAudioLocation>(new RDAudioLocation(ordinal, offset));
}

std::shared_ptr<RDAudioLocation> RDAudioLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0, 0);
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        location->readBaseDictionary(*base);
    auto offset = dictionary.find("offset");
    location->m_offset = offset && offset->isNumber() ? offset->realValue() : 0;
    return location;
}

std::shared_ptr<RDAudioLocation> RDAudioLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDAudioLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

std::optional<OsDictionary> RDAudioLocation::serializeLocationToDictionary() const
{
    // Track-number locations write this form too: the track identifier is
    // not carried.
    OsDictionary dictionary;
    dictionary.set("super", OsValue(baseDictionary()));
    dictionary.set("offset", OsValue(m_offset));
    dictionary.set("class", "RDAudioLocation");
    return dictionary;
}

bool RDAudioLocation::isEqual(RDLocation const& other) const
{
    auto audio = dynamic_cast<RDAudioLocation const*>(&other);
    return audio && RDLocation::isEqual(other) && audio->offset() == m_offset;
}

uint64_t RDAudioLocation::hash() const
{
    return RDLocation::hash() ^ uint64_t(std::hash<double>()(m_offset));
}

std::string RDAudioLocation::stringValue() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", m_offset);
    return "{ " + RDLocation::stringValue() + ", offset:" + buffer + " }";
}

std::string RDAudioLocation::description() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", m_offset);
    return RDLocation::description() + ", offset:" + buffer;
}
