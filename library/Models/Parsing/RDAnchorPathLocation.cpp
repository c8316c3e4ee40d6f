#include "RDAnchorPathLocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsURL.h"
#include "PLBookInfo.h"
#include "RDDocument.h"

std::shared_ptr<RDAnchorPathLocation> RDAnchorPathLocation::create(int64_t ordinal, std::optional<std::string> anchor, std::optional<std::string> path)
{
    return std::shared_ptr<RDAnchorPathLocation>(new RDAnchorPathLocation(ordinal, std::move(anchor), std::move(path)));
}

std::shared_ptr<RDAnchorPathLocation> RDAnchorPathLocation::createWithPath(std::string const& pathWithFragment)
{
    auto hash = pathWithFragment.find('#');
    if (hash == std::string::npos)
        return create(-1, std::nullopt, pathWithFragment);
    return create(-1, pathWithFragment.substr(hash + 1), pathWithFragment.substr(0, hash));
}

std::shared_ptr<RDAnchorPathLocation> RDAnchorPathLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0, std::nullopt, std::nullopt);
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        location->readAnchorDictionary(*base);
    auto path = dictionary.find("path");
    location->m_path = path && path->ifString() ? std::optional<std::string>(*path->ifString()) : std::nullopt;
    return location;
}

std::shared_ptr<RDAnchorPathLocation> RDAnchorPathLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDAnchorPathLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

std::optional<OsDictionary> RDAnchorPathLocation::serializeLocationToDictionary() const
{
    OsDictionary dictionary;
    dictionary.set("super", OsValue(anchorDictionary()));
    if (m_path) {
        dictionary.set("path", *m_path);
        dictionary.set("class", "RDAnchorPathLocation");
    }
    return dictionary;
}

bool RDAnchorPathLocation::isEqual(RDLocation const& other) const
{
    auto anchorPath = dynamic_cast<RDAnchorPathLocation const*>(&other);
    return anchorPath && RDAnchorLocation::isEqual(other) && anchorPath->path() == m_path;
}

uint64_t RDAnchorPathLocation::hash() const
{
    return RDAnchorLocation::hash() ^ RDLocationDictionary::stringHash(m_path);
}

void RDAnchorPathLocation::updateOrdinalForBookInfo(PLBookInfo& book)
{
    auto decodedPath = OsPercentDecode(m_path.value_or("")).value_or(m_path.value_or(""));
    auto document = book.documentWithOrdinal(ordinal());
    if (document && document->manifestId() == decodedPath)
        return;
    auto context = book.managedObjectContext();
    if (!context)
        return;
    OsFetchRequest request("RDDocument");
    request.setPredicate(OsPredicate::predicateWithFormat("bookDatabaseKey == %@ AND manifestId == %@", { book.databaseKey(), decodedPath }));
    request.setFetchLimit(1);
    auto found = context->executeFetchRequest(request);
    if (found && !found->empty())
        setOrdinal(std::static_pointer_cast<RDDocument>(found->front())->documentOrdinal());
}

std::string RDAnchorPathLocation::stringValue() const
{
    return "{ " + RDAnchorLocation::stringValue() + ", path:" + m_path.value_or("(null)") + " }";
}

std::string RDAnchorPathLocation::description() const
{
    return RDAnchorLocation::description() + ", _path:" + m_path.value_or("(null)");
}

void RDAnchorPathLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDAnchorLocation::encodeWithCoder(coder);
    coder.encodeString(m_path ? std::optional<std::string_view>(*m_path) : std::nullopt, "path");
}

OsStatus RDAnchorPathLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDAnchorLocation::initWithCoder(decoder));
    m_path = TRY(decoder.decodeStringForKey("path"));
    return {};
}
