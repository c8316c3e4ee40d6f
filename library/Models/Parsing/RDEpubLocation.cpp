#include "RDEpubLocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"
#include "OsArchiveClassRegistry.h"
#include "OsArchiveValue.h"

std::shared_ptr<RDEpubLocation> RDEpubLocation::create()
{
    return std::shared_ptr<RDEpubLocation>(new RDEpubLocation());
}

std::shared_ptr<RDEpubLocation> RDEpubLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create();
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        location->readBaseDictionary(*base);
    location->m_startOffset = RDLocationDictionary::uint32Value(dictionary.find("startOffset"));
    location->m_endOffset = RDLocationDictionary::uint32Value(dictionary.find("endOffset"));
    if (auto path = dictionary.find("startPath"); path && path->isArray())
        location->m_startPath = path->arrayValue();
    if (auto path = dictionary.find("endPath"); path && path->isArray())
        location->m_endPath = path->arrayValue();
    return location;
}

std::shared_ptr<RDEpubLocation> RDEpubLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDEpubLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

std::optional<OsDictionary> RDEpubLocation::serializeLocationToDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("super", OsValue(baseDictionary()));
    // The offsets travel as single-precision numbers, as stored positions
    // always have.
    dictionary.set("startOffset", OsValue(float(m_startOffset)));
    dictionary.set("endOffset", OsValue(float(m_endOffset)));
    if (m_startPath)
        dictionary.set("startPath", OsValue(*m_startPath));
    if (m_endPath)
        dictionary.set("endPath", OsValue(*m_endPath));
    dictionary.set("class", "RDEpubLocation");
    return dictionary;
}

std::optional<OsDictionary> RDEpubLocation::jsonObject() const
{
    if (!m_startPath || !m_endPath || m_startPath->empty() || m_endPath->empty())
        return std::nullopt;
    OsDictionary object;
    object.set("startPath", OsValue(*m_startPath));
    object.set("startOffset", OsValue(uint64_t(m_startOffset)));
    object.set("endPath", OsValue(*m_endPath));
    object.set("endOffset", OsValue(uint64_t(m_endOffset)));
    return object;
}

RDEpubLocation::PageRange RDEpubLocation::adjustRangeForSinglePageMode(PageRange range) const
{
    if (m_singlePage && range.length >= 2 && range.location != RDLocation::NotFound)
        return { range.location + range.length - 1, 1 };
    return range;
}

bool RDEpubLocation::isEqual(RDLocation const& other) const
{
    auto epub = dynamic_cast<RDEpubLocation const*>(&other);
    return epub && RDLocation::isEqual(other) && epub->m_startPath == m_startPath && epub->m_endPath == m_endPath
        && epub->m_startOffset == m_startOffset && epub->m_endOffset == m_endOffset && epub->m_singlePage == m_singlePage;
}

std::string RDEpubLocation::stringValue() const
{
    auto pathText = [](std::optional<OsArray> const& path) { return path ? OsValue(*path).debugDescription() : std::string("(null)"); };
    return "{ " + RDLocation::stringValue() + ", singlePage: " + std::to_string(int(m_singlePage)) + ", startOffset:" + std::to_string(m_startOffset)
        + ", endOffset:" + std::to_string(m_endOffset) + ", startPath:" + pathText(m_startPath) + ", endPath:" + pathText(m_endPath) + " }";
}

void RDEpubLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDLocation::encodeWithCoder(coder);
    coder.encodeObject(m_startPath ? OsArchiveValue::fromValue(OsValue(*m_startPath)) : OsArchiveValue(), "startPath");
    coder.encodeObject(m_endPath ? OsArchiveValue::fromValue(OsValue(*m_endPath)) : OsArchiveValue(), "endPath");
    coder.encodeInt64(int64_t(m_startOffset), "startOffset");
    coder.encodeInt64(int64_t(m_endOffset), "endOffset");
}

OsStatus RDEpubLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDLocation::initWithCoder(decoder));
    OsArchiveDecoder::ClassSet allowed { OsArchiveArrayClassName, OsArchiveDictionaryClassName, OsArchiveStringClassName, OsArchiveNumberClassName };
    for (auto [key, target] : { std::pair { "startPath", &m_startPath }, std::pair { "endPath", &m_endPath } }) {
        auto value = TRY(decoder.decodeObjectOfClassesForKey(allowed, key));
        *target = std::nullopt;
        if (!value.isNil()) {
            auto plain = TRY(value.toValue());
            if (plain.isArray())
                *target = plain.arrayValue();
        }
    }
    m_startOffset = uint64_t(TRY(decoder.decodeInt64ForKey("startOffset")));
    m_endOffset = uint64_t(TRY(decoder.decodeInt64ForKey("endOffset")));
    return {};
}
