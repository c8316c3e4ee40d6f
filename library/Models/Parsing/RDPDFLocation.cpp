#include "RDPDFLocation.h"

#include "OsArchiveCoder.h"
#include "OsArchiveDecoder.h"

#include <zlib.h>

std::shared_ptr<RDPDFLocation> RDPDFLocation::create(int64_t ordinal, uint64_t pageOffset, std::optional<OsData> serialData)
{
    auto location = std::shared_ptr<RDPDFLocation>(new RDPDFLocation(ordinal, pageOffset));
    location->m_serialData = std::move(serialData);
    return location;
}

std::shared_ptr<RDPDFLocation> RDPDFLocation::locationForSelectionHTML(std::string const& html, uint64_t pageOffset)
{
    return create(0, pageOffset, serialDataFromString(html));
}

std::shared_ptr<RDPDFLocation> RDPDFLocation::createWithLocationDictionary(OsDictionary const& dictionary)
{
    auto location = create(0, 0);
    if (auto base = RDLocationDictionary::superDictionary(dictionary))
        location->readPageDictionary(*base);
    if (auto data = dictionary.find("serialData"); data && data->ifData())
        location->m_serialData = *data->ifData();
    return location;
}

std::shared_ptr<RDPDFLocation> RDPDFLocation::deserializeLocationFromDictionary(OsDictionary const& dictionary)
{
    if (!RDLocationDictionary::hasClass(dictionary, "RDPDFLocation"))
        return nullptr;
    return createWithLocationDictionary(dictionary);
}

std::optional<OsData> RDPDFLocation::serialDataFromString(std::string const& html)
{
    if (html.empty())
        return std::nullopt;
    z_stream stream {};
    if (deflateInit(&stream, 9) != Z_OK)
        return std::nullopt;
    OsData data(8);
    uint64_t count = html.size();
    for (int i = 0; i < 8; ++i)
        data[size_t(i)] = uint8_t(count >> (8 * i));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(html.data()));
    stream.avail_in = uInt(html.size());
    int status = Z_OK;
    while (status == Z_OK) {
        // The output grows 1024 bytes at a time until the stream is finished.
        size_t used = data.size();
        data.resize(used + 1024);
        stream.next_out = data.data() + used;
        stream.avail_out = 1024;
        status = deflate(&stream, Z_FINISH);
        data.resize(data.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return data;
}

std::optional<std::string> RDPDFLocation::stringFromSerialData(OsData const& data)
{
    if (data.size() < 8)
        return std::nullopt;
    uint64_t count = 0;
    for (int i = 0; i < 8; ++i)
        count |= uint64_t(data[size_t(i)]) << (8 * i);
    // A damaged header must not make us reserve an absurd buffer: deflate
    // never expands by more than about 1032:1.
    if (count > uint64_t(data.size() - 8) * 1032 + 64 || count > uInt(-1))
        return std::nullopt;
    std::string text(size_t(count), '\0');
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(data.data() + 8);
    stream.avail_in = uInt(data.size() - 8);
    stream.next_out = reinterpret_cast<Bytef*>(text.data());
    stream.avail_out = uInt(count);
    int status = inflate(&stream, Z_FINISH);
    bool complete = status == Z_STREAM_END && stream.total_out == count;
    inflateEnd(&stream);
    if (!complete)
        return std::nullopt;
    return text;
}

std::optional<std::string> RDPDFLocation::serialString() const
{
    if (!m_serialData)
        return std::nullopt;
    return stringFromSerialData(*m_serialData);
}

std::optional<OsDictionary> RDPDFLocation::serializeLocationToDictionary() const
{
    auto base = RDPageLocation::serializeLocationToDictionary();
    if (!base || !m_serialData)
        return std::nullopt;
    OsDictionary dictionary;
    dictionary.set("super", OsValue(*base));
    dictionary.set("serialData", OsValue(*m_serialData));
    dictionary.set("class", "RDPDFLocation");
    return dictionary;
}

std::string RDPDFLocation::stringValue() const
{
    return "{ " + RDPageLocation::stringValue() + ", serialString: " + serialString().value_or("(null)") + " }";
}

void RDPDFLocation::encodeWithCoder(OsArchiveCoder& coder) const
{
    RDPageLocation::encodeWithCoder(coder);
    if (m_serialData)
        coder.encodeData(*m_serialData, "serialData");
}

OsStatus RDPDFLocation::initWithCoder(OsArchiveDecoder& decoder)
{
    TRY(RDPageLocation::initWithCoder(decoder));
    m_serialData = TRY(decoder.decodeDataForKey("serialData"));
    return {};
}
