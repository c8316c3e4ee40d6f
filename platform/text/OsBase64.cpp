#include "OsBase64.h"

#include <array>
#include <cstdint>

namespace OsBase64Detail {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t invalid = -1;
constexpr int8_t padding = -2;
constexpr int8_t whitespace = -3;

constexpr std::array<int8_t, 256> makeTable()
{
    std::array<int8_t, 256> table {};
    for (auto& entry : table)
        entry = invalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = int8_t(i);
    table['='] = padding;
    for (unsigned char c : { ' ', '\t', '\n', '\r', '\f', '\v' })
        table[c] = whitespace;
    return table;
}
constexpr auto table = makeTable();

std::string encode(uint8_t const* bytes, size_t length)
{
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (size_t rest = length - i) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2)
            v |= uint32_t(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

} // namespace OsBase64Detail

std::string OsBase64Encode(OsData const& data)
{
    return OsBase64Detail::encode(data.data(), data.size());
}

std::string OsBase64Encode(std::string_view bytes)
{
    return OsBase64Detail::encode(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size());
}

std::optional<OsData> OsBase64Decode(std::string_view text, OsBase64DecodeOptions options)
{
    using namespace OsBase64Detail;
    OsData out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t accumulator = 0;
    int pending = 0;      // sextets in the accumulator
    int paddingSeen = 0;
    for (unsigned char c : text) {
        int8_t v = table[c];
        if (v == whitespace && options == OsBase64DecodeOptions::IgnoreWhitespace)
            continue;
        if (v == padding) {
            // Padding completes a group of two or three sextets, nothing else.
            if (pending < 2 || pending + paddingSeen >= 4)
                return std::nullopt;
            ++paddingSeen;
            continue;
        }
        if (v < 0 || paddingSeen)
            return std::nullopt;
        accumulator = (accumulator << 6) | uint32_t(v);
        if (++pending == 4) {
            out.push_back(uint8_t(accumulator >> 16));
            out.push_back(uint8_t(accumulator >> 8));
            out.push_back(uint8_t(accumulator));
            accumulator = 0;
            pending = 0;
        }
    }
    if (paddingSeen && pending + paddingSeen != 4)
        return std::nullopt;
    switch (pending) {
    case 0: break;
    case 1: return std::nullopt; // six bits cannot make a byte
    case 2:
        out.push_back(uint8_t(accumulator >> 4));
        break;
    case 3:
        out.push_back(uint8_t(accumulator >> 10));
        out.push_back(uint8_t(accumulator >> 2));
        break;
    }
    return out;
}
