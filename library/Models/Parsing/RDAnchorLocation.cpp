#include "RDAnchorLocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"

#include <functional>

namespace RDLocationDictionary {
uint64_t stringHash(std::optional<std::string> const& string)
{
    return string ? uint64_t(std::hash<std::string>()(*string)) : 0;
}
}

std::shared_ptr<RDAnchorLocation> RDAnchorLocation::create(int64_t ordinal, std::optional<std::string> anchor)
{
    return std::shared_ptr<RDAnchorLocation>(new RDAnchorLocation(ordinal, std::move(anchor)));
}

void RDAnchorLocation::readAnchorDictionary(OsDictionary const& dictionary)
{
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        readBaseDictionary(*base);
    auto anchor = dictionary.find("anchor");
    m_anchor = anchor && anchor->ifString() ? std::optional<std::string>(*anchor->ifString()) : std::nullopt;
}

std::shared_ptr<RDAnchorLocation> RDAnchorLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0, std::nullopt);
    location->readAnchorDictionary(dictionary);
    return location;
}

std::shared_ptr<RDAnchorLocation> RDAnchorLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDAnchorLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

OsDictionary RDAnchorLocation::anchorDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("super", OsValue(baseDictionary()));
    if (m_anchor) {
        dictionary.set("anchor", *m_anchor);
        dictionary.set("class", "RDAnchorLocation");
    }
    return dictionary;
}

std::optional<OsDictionary> RDAnchorLocation::serializeLocationToDictionary() const
{
    return anchorDictionary();
}

bool RDAnchorLocation::isEqual(RDLocation const& other) const
{
    auto anchor = dynamic_cast<RDAnchorLocation const*>(&other);
    return anchor && RDLocation::isEqual(other) && anchor->anchor() == m_anchor;
}

uint64_t RDAnchorLocation::hash() const
{
    return RDLocation::hash() ^ RDLocationDictionary::stringHash(m_anchor);
}

std::string RDAnchorLocation::stringValue() const
{
    return "{ " + RDLocation::stringValue() + ", anchor:" + m_anchor.value_or("(null)") + " }";
}

std::string RDAnchorLocation::description() const
{
    return RDLocation::description() + ", _anchor:" + m_anchor.value_or("(null)");
}

void RDAnchorLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDLocation::encodeWithCoder(coder);
    coder.encodeString(m_anchor ? std::optional<std::string_view>(*m_anchor) : std::nullopt, "anchor");
}

OsStatus RDAnchorLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDLocation::initWithCoder(decoder));
    m_anchor = TRY(decoder.decodeStringForKey("anchor"));
    return {};
}
