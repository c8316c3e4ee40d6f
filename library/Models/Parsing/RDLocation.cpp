#include "RDLocation.h"

#include "OsArchiveClassRegistry.h"
#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"
#include "OsPropertyList.h"
#include "RDAnchorLocation.h"
#include "RDAnchorPathLocation.h"
#include "RDAudioLocation.h"
#include "RDAudioTrackNumberLocation.h"
#include "RDEpubCFILocation.h"
#include "RDEpubLocation.h"
#include "RDPDFLocation.h"
#include "RDPageLocation.h"

#include <cstdio>

namespace RDLocationDictionary {

int64_t int32Value(OsValue const* value)
{
    if (!value || !value->isNumber())
        return 0;
    return int64_t(int32_t(uint32_t(uint64_t(value->integerValue()))));
}

uint64_t uint32Value(OsValue const* value)
{
    if (!value || !value->isNumber())
        return 0;
    if (value->isReal())
        return uint64_t(uint32_t(value->realValue() < 0 ? 0 : value->realValue()));
    return uint64_t(uint32_t(uint64_t(value->integerValue())));
}

std::optional<OsDictionary> superDictionary(OsDictionary const& dictionary)
{
    auto value = dictionary.find("super");
    if (!value || !value->isDictionary())
        return std::nullopt;
    return value->dictionaryValue();
}

bool hasClass(OsDictionary const& dictionary, std::string_view className)
{
    auto value = dictionary.find("class");
    return value && value->ifString() && *value->ifString() == className;
}

std::string formatPointer(void const* pointer)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", pointer);
    return buffer;
}

}

std::shared_ptr<RDLocation> RDLocation::create(int64_t ordinal)
{
    return std::shared_ptr<RDLocation>(new RDLocation(ordinal));
}

RDLocation::~RDLocation() = default;

std::shared_ptr<RDLocation> RDLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0);
    location->readBaseDictionary(dictionary);
    return location;
}

std::shared_ptr<RDLocation> RDLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

void RDLocation::readBaseDictionary(OsDictionary const& dictionary)
{
    m_ordinal = RDLocationDictionary::int32Value(dictionary.find("ordinal"));
}

OsDictionary RDLocation::baseDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("ordinal", OsValue(int64_t(ordinal())));
    dictionary.set("class", "RDLocation");
    return dictionary;
}

std::optional<OsDictionary> RDLocation::serializeLocationToDictionary() const
{
    return baseDictionary();
}

std::optional<OsData> RDLocation::serializeLocationToData() const
{
    auto dictionary = serializeLocationToDictionary();
    if (!dictionary)
        return std::nullopt;
    auto data = OsPropertyListSerialize(OsValue(*dictionary), OsPropertyListFormat::Binary);
    if (!data)
        return std::nullopt;
    return *data;
}

bool RDLocation::isEqual(RDLocation const& other) const
{
    return other.ordinal() == ordinal();
}

uint64_t RDLocation::hash() const
{
    return uint64_t(ordinal());
}

std::shared_ptr<RDLocation> RDLocation::copy() const
{
    auto location = makeEmpty();
    location->setOrdinal(ordinal());
    return location;
}

std::string RDLocation::stringValue() const
{
    return "{ordinal : " + std::to_string(ordinal()) + "}";
}

std::string RDLocation::description() const
{
    return "<" + className() + ": " + RDLocationDictionary::formatPointer(this) + "> _ordinal:" + std::to_string(ordinal());
}

void RDLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    coder.encodeInt64(ordinal(), "ordinal");
}

OsStatus RDLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    m_ordinal = TRY(decoder.decodeInt64ForKey("ordinal"));
    return {};
}

void RDLocation::registerArchiveClasses()
{
    OsArchiveClassRegistry::registerClass("RDLocation", "", [] { return std::shared_ptr<OsCoding>(RDLocation::create(0)); });
    OsArchiveClassRegistry::registerClass("RDPageLocation", "RDLocation", [] { return std::shared_ptr<OsCoding>(RDPageLocation::create(0, 0)); });
    OsArchiveClassRegistry::registerClass("RDAnchorLocation", "RDLocation", [] { return std::shared_ptr<OsCoding>(RDAnchorLocation::create(0, std::nullopt)); });
    OsArchiveClassRegistry::registerClass("RDAnchorPathLocation", "RDAnchorLocation",
        [] { return std::shared_ptr<OsCoding>(RDAnchorPathLocation::create(0, std::nullopt, std::nullopt)); });
    OsArchiveClassRegistry::registerClass("RDAudioLocation", "RDLocation", [] { return std::shared_ptr<OsCoding>(RDAudioLocation::create(0, 0)); });
    OsArchiveClassRegistry::registerClass("RDAudioTrackNumberLocation", "RDAudioLocation",
        [] { return std::shared_ptr<OsCoding>(RDAudioTrackNumberLocation::create(0, 0, 0)); });
    OsArchiveClassRegistry::registerClass("RDPDFLocation", "RDPageLocation", [] { return std::shared_ptr<OsCoding>(RDPDFLocation::create(0, 0)); });
    OsArchiveClassRegistry::registerClass("RDEpubLocation", "RDLocation", [] { return std::shared_ptr<OsCoding>(RDEpubLocation::create()); });
    OsArchiveClassRegistry::registerClass("RDEpubCFILocation", "RDLocation",
        [] { return std::shared_ptr<OsCoding>(std::static_pointer_cast<RDEpubCFILocation>(RDEpubCFILocation::create(nullptr)->makeEmpty())); });
}

bool operator==(RDLocation const& a, RDLocation const& b)
{
    return a.isEqual(b);
}
