#include "RDEpubCFILocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "PLBookInfo.h"
#include "RDDocument.h"
#include "RDEpubLocation.h"

namespace RDEpubCFILocationDetail {

OsLog const& readingStatisticsLog()
{
    static OsLog log("com.kestrane.Folira", "ReadingStatistics");
    return log;
}

OsResult<std::shared_ptr<HXCFI>> parseLogging(std::string const& text)
{
    auto cfi = HXCFI::cfiWithString(text);
    if (!cfi)
        readingStatisticsLog().error("Error {} forming HXCFI from string {}", cfi.error().description(), text);
    return cfi;
}

}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::unknownLocation()
{
    static std::shared_ptr<RDEpubCFILocation> const unknown = create(HXCFI::unknownCFI());
    return unknown;
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::create(std::shared_ptr<HXCFI> cfi)
{
    auto location = std::shared_ptr<RDEpubCFILocation>(new RDEpubCFILocation());
    location->m_cfi = std::move(cfi);
    location->m_pageOffset = uint64_t(NotFound);
    return location;
}

OsResult<std::shared_ptr<RDEpubCFILocation>> RDEpubCFILocation::createWithCFIString(std::string const& cfiString)
{
    auto cfi = TRY(RDEpubCFILocationDetail::parseLogging(cfiString));
    return create(std::move(cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = std::shared_ptr<RDEpubCFILocation>(new RDEpubCFILocation());
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        location->readBaseDictionary(*base);
    if (auto text = dictionary.find("cfi"); text && text->ifString()) {
        auto cfi = RDEpubCFILocationDetail::parseLogging(*text->ifString());
        if (!cfi)
            return nullptr;
        location->m_cfi = *cfi;
    }
    return location;
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDEpubCFILocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

int64_t RDEpubCFILocation::ordinal() const
{
    return m_cfi ? m_cfi->spineIndex() : NotFound;
}

void RDEpubCFILocation::setOrdinal(int64_t ordinal)
{
    if (!m_cfi)
        return;
    auto adjusted = m_cfi->cfiWithAdjustedSpineIndex(ordinal);
    m_cfi = adjusted ? *adjusted : nullptr;
}

void RDEpubCFILocation::updateOrdinalForBookInfo(PLBookInfo& book)
{
    if (!m_cfi)
        return;
    m_cfi = m_cfi->cfiWithSpineIndexAdjustedUsingAssertionBlock([&](int64_t spineIndex, std::string const& assertion) -> int64_t {
        auto document = book.documentWithOrdinal(spineIndex);
        if (document && document->manifestId() == assertion)
            return HXCFI::NotFound;
        auto context = book.managedObjectContext();
        if (!context || assertion.empty())
            return HXCFI::NotFound;
        OsFetchRequest request("RDDocument");
        request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND manifestId == %@", { book.databaseKey(), assertion }));
        request.setFetchLimit(1);
        auto found = context->executeFetchRequest(request);
        if (!found || found->empty())
            return HXCFI::NotFound;
        auto ordinal = std::static_pointer_cast<RDDocument>(found->front())->documentOrdinal();
        return ordinal < 0 ? HXCFI::NotFound : 2 * ordinal + 2;
    });
}

int RDEpubCFILocation::compare(RDEpubCFILocation const& other) const
{
    if (!m_cfi || !other.m_cfi)
        return m_cfi ? 1 : (other.m_cfi ? -1 : 0);
    return m_cfi->compare(*other.m_cfi);
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::wrap(std::shared_ptr<HXCFI> cfi) const
{
    if (!cfi)
        return nullptr;
    return create(std::move(cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::intersectWithRangeFromHeadOfToTailOf(RDEpubCFILocation const& head, RDEpubCFILocation const& tail) const
{
    if (!m_cfi || !head.m_cfi || !tail.m_cfi)
        return nullptr;
    return wrap(m_cfi->intersectWithRangeFromHeadOfToTailOf(*head.m_cfi, *tail.m_cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::rebaseCFIWithHead(RDEpubCFILocation const& head) const
{
    if (!m_cfi || !head.m_cfi)
        return nullptr;
    return wrap(m_cfi->rebaseCFIWithHead(*head.m_cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::unionWithCFI(RDEpubCFILocation const& other) const
{
    if (!m_cfi || !other.m_cfi)
        return nullptr;
    return wrap(m_cfi->unionWithCFI(*other.m_cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::ensureRange() const
{
    return m_cfi ? wrap(m_cfi->ensureRange()) : nullptr;
}

OsResult<std::shared_ptr<RDEpubCFILocation>> RDEpubCFILocation::locationWithAdjustedSpineIndex(int64_t index) const
{
    if (!m_cfi)
        return OsError(HXCFI::ErrorDomain, int(HXCFI::Error::InvalidSpineIndex), "The location has no CFI");
    auto cfi = TRY(m_cfi->cfiWithAdjustedSpineIndex(index));
    return create(std::move(cfi));
}

std::shared_ptr<RDEpubCFILocation> RDEpubCFILocation::head()
{
    if (!m_cfi || !m_cfi->isRange())
        return sharedAs<RDEpubCFILocation>();
    return create(m_cfi->headCFI());
}

std::optional<OsDictionary> RDEpubCFILocation::serializeLocationToDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("super", OsValue(baseDictionary()));
    dictionary.set("class", "RDEpubCFILocation");
    if (m_cfi)
        dictionary.set("cfi", m_cfi->string());
    return dictionary;
}

bool RDEpubCFILocation::isEqual(RDLocation const& other) const
{
    auto cfiLocation = dynamic_cast<RDEpubCFILocation const*>(&other);
    if (!cfiLocation || !RDLocation::isEqual(other))
        return false;
    if (!m_cfi || !cfiLocation->m_cfi)
        return !m_cfi && !cfiLocation->m_cfi;
    return m_cfi->compare(*cfiLocation->m_cfi) == 0;
}

uint64_t RDEpubCFILocation::hash() const
{
    return m_cfi ? m_cfi->hash() : 0;
}

std::shared_ptr<RDLocation> RDEpubCFILocation::makeEmpty() const
{
    return std::shared_ptr<RDEpubCFILocation>(new RDEpubCFILocation());
}

std::shared_ptr<RDLocation> RDEpubCFILocation::copy() const
{
    auto location = std::shared_ptr<RDEpubCFILocation>(new RDEpubCFILocation());
    location->m_cfi = m_cfi ? m_cfi->copy() : nullptr;
    return location;
}

namespace RDEpubCFILocationDetail {

std::string describe(RDEpubCFILocation const& location, std::string const& cfiText)
{
    std::string out;
    out.reserve(64 + cfiText.size());
    out += '<';
    out += location.className();
    out += ": ";
    out += RDLocationDictionary::formatPointer(&location);
    out += ' ';
    out += cfiText;
    out += " pageOffset:";
    out += std::to_string(location.pageOffset());
    out += '>';
    return out;
}

}

std::string RDEpubCFILocation::description() const
{
    return RDEpubCFILocationDetail::describe(*this, m_cfi ? m_cfi->redactedString() : std::string("(null)"));
}

std::string RDEpubCFILocation::debugDescription() const
{
    return RDEpubCFILocationDetail::describe(*this, m_cfi ? m_cfi->debugDescription() : std::string("(null)"));
}

void RDEpubCFILocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDLocation::encodeWithCoder(coder);
    auto text = cfiString();
    coder.encodeString(m_cfi ? std::optional<std::string_view>(text) : std::nullopt, "cfi");
}

OsStatus RDEpubCFILocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDLocation::initWithCoder(decoder));
    auto text = TRY(decoder.decodeStringForKey("cfi"));
    m_cfi = nullptr;
    if (text)
        m_cfi = TRY(RDEpubCFILocationDetail::parseLogging(*text));
    return {};
}
