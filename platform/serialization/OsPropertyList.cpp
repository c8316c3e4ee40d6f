#include "OsPropertyList.h"

#include "OsAtomicFile.h"
#include "OsBinaryPropertyList.h"
#include "OsError.h"
#include "OsXMLPropertyList.h"

#include <cstring>

namespace OsPropertyListDetail {

constexpr std::string_view binaryMagic = "bplist00";

std::optional<OsPropertyListFormat> detect(uint8_t const* bytes, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(bytes), size);
    if (text.starts_with(binaryMagic))
        return OsPropertyListFormat::Binary;
    // XML in UTF-16 announces itself with a byte-order mark.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return OsPropertyListFormat::XML;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text[start] == '<')
        return OsPropertyListFormat::XML;
    return std::nullopt;
}

OsResult<OsValue> parse(uint8_t const* bytes, size_t size)
{
    auto format = detect(bytes, size);
    if (format == OsPropertyListFormat::Binary)
        return OsBinaryPropertyListRead(bytes, size);
    if (format == OsPropertyListFormat::XML)
        return OsXMLPropertyListRead(std::string_view(reinterpret_cast<char const*>(bytes), size));
    if (size >= 6 && std::memcmp(bytes, "bplist", 6) == 0)
        return OsError(OsPlatformError::Malformed, "The property list uses an unsupported binary version.");
    return OsError(OsPlatformError::Malformed, "The data is not a property list.");
}

} // namespace OsPropertyListDetail

OsResult<OsData> OsPropertyListSerialize(OsValue const& value, OsPropertyListFormat format)
{
    if (format == OsPropertyListFormat::Binary)
        return OsBinaryPropertyListWrite(value);
    auto text = TRY(OsXMLPropertyListWrite(value));
    return OsData(text.begin(), text.end());
}

OsResult<OsValue> OsPropertyListParse(OsData const& bytes)
{
    return OsPropertyListDetail::parse(bytes.data(), bytes.size());
}

OsResult<OsValue> OsPropertyListParse(std::string_view bytes)
{
    return OsPropertyListDetail::parse(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size());
}

std::optional<OsPropertyListFormat> OsPropertyListDetectFormat(OsData const& bytes)
{
    return OsPropertyListDetail::detect(bytes.data(), bytes.size());
}

OsResult<OsValue> OsPropertyListReadFile(std::string const& path)
{
    auto bytes = TRY(OsReadFile(path));
    auto value = OsPropertyListParse(bytes);
    if (!value) {
        // Keep the code (Malformed) and say which file.
        OsError error = value.error();
        error.userInfo().set(OsFilePathErrorKey, path);
        error.userInfo().set(OsLocalizedDescriptionKey, value.error().localizedDescription() + " (" + path + ")");
        return error;
    }
    return value;
}

OsStatus OsPropertyListWriteFile(OsValue const& value, std::string const& path, OsPropertyListFormat format)
{
    auto bytes = TRY(OsPropertyListSerialize(value, format));
    return OsAtomicWriteFile(path, bytes);
}
