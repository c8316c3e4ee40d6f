#include "OsUUID.h"
#include "OsStringUtilities.h"

#include "OsCryptoLibrary.h"
#include "OsLog.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>

void OsRandomFill(void* buffer, size_t count)
{
    OsCryptoLibraryInitialize();
    auto bytes = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        int chunk = int(std::min<size_t>(count, INT_MAX));
        // Without a seeded generator there is no safe identifier or salt to
        // hand out, and guessable ones would be worse than stopping.
        if (RAND_bytes(bytes, chunk) != 1)
            OS_FATAL("the random number generator failed");
        bytes += chunk;
        count -= size_t(chunk);
    }
}

OsData OsRandomBytes(size_t count)
{
    OsData out(count);
    OsRandomFill(out.data(), count);
    return out;
}

uint64_t OsRandomUInt64()
{
    uint64_t value;
    OsRandomFill(&value, sizeof value);
    return value;
}

OsUUID OsUUID::random()
{
    OsUUID uuid;
    OsRandomFill(uuid.bytes.data(), uuid.bytes.size());
    uuid.bytes[6] = uint8_t((uuid.bytes[6] & 0x0F) | 0x40); // version 4
    uuid.bytes[8] = uint8_t((uuid.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}

namespace OsUUIDDetail {
bool isHyphenPosition(size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}
} // namespace OsUUIDDetail

std::optional<OsUUID> OsUUID::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    OsUUID uuid;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (OsUUIDDetail::isHyphenPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        int high = OsHexDigitValue(text[i]);
        int low = OsHexDigitValue(text[i + 1]);
        if (high < 0 || low < 0 || OsUUIDDetail::isHyphenPosition(i + 1))
            return std::nullopt;
        uuid.bytes[byte++] = uint8_t(high << 4 | low);
        i += 2;
    }
    return uuid;
}

std::string OsUUID::uuidString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool OsUUID::isNil() const
{
    for (auto b : bytes) {
        if (b)
            return false;
    }
    return true;
}
