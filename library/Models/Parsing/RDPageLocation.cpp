#include "RDPageLocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"

std::shared_ptr<RDPageLocation> RDPageLocation::create(int64_t ordinal, uint64_t pageOffset)
{
    return std::shared_ptr<RDPageLocation>(new RDPageLocation(ordinal, pageOffset));
}

bool RDPageLocation::readPageDictionary(OsDictionary const& dictionary)
{
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        readBaseDictionary(*base);
    m_pageOffset = uint64_t(RDLocationDictionary::int32Value(dictionary.find("pageOffset")));
    return true;
}

std::shared_ptr<RDPageLocation> RDPageLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0, 0);
    location->readPageDictionary(dictionary);
    return location;
}

std::shared_ptr<RDPageLocation> RDPageLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDPageLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

std::optional<OsDictionary> RDPageLocation::serializeLocationToDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("super", OsValue(baseDictionary()));
    dictionary.set("pageOffset", OsValue(uint64_t(m_pageOffset)));
    dictionary.set("class", "RDPageLocation");
    return dictionary;
}

bool RDPageLocation::isEqual(RDLocation const& other) const
{
    auto page = dynamic_cast<RDPageLocation const*>(&other);
    return page && RDLocation::isEqual(other) && page->pageOffset() == pageOffset();
}

uint64_t RDPageLocation::hash() const
{
    return RDLocation::hash() ^ m_pageOffset;
}

std::shared_ptr<RDLocation> RDPageLocation::copy() const
{
    auto location = std::static_pointer_cast<RDPageLocation>(makeEmpty());
    location->setOrdinal(ordinal());
    location->setPageOffset(m_pageOffset);
    return location;
}

std::string RDPageLocation::stringValue() const
{
    return "{ " + RDLocation::stringValue() + ", pageOffset:" + std::to_string(m_pageOffset) + " }";
}

std::string RDPageLocation::description() const
{
    return RDLocation::description() + ", _pageOffset:" + std::to_string(m_pageOffset);
}

void RDPageLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDLocation::encodeWithCoder(coder);
    coder.encodeInt64(int64_t(m_pageOffset), "pageOffset");
}

OsStatus RDPageLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDLocation::initWithCoder(decoder));
    m_pageOffset = uint64_t(TRY(decoder.decodeInt64ForKey("pageOffset")));
    return {};
}
