#include "HexColor.h"

#include <cmath>
#include <cstdio>

namespace {

std::string hexColorTrim(std::string const& text)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t start = 0;
    size_t end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

uint64_t hexColorValue(std::string const& text)
{
    size_t i = 0;
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i == text.size())
        return 0;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = uint64_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = uint64_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = uint64_t(c - 'A' + 10);
        else
            return 0;
        if (value > (UINT64_MAX >> 4))
            return 0;
        value = (value << 4) | digit;
    }
    return value;
}

long hexColorByte(double component)
{
    float scaled = float(component) * 255.0f;
    return std::lround(scaled);
}

}

OsColor OsColorFromRGB(int64_t r, int64_t g, int64_t b, double alpha)
{
    return OsColor::colorWithRGBA(double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, alpha);
}

OsColor OsColorFromRGBAHex(int64_t rgbaHex)
{
    uint64_t bits = uint64_t(rgbaHex);
    auto component = [bits](int shift) { return double((bits >> shift) & 0xFF) / 255.0; };
    return OsColor::colorWithRGBA(component(24), component(16), component(8), component(0));
}

OsColor OsColorFromHex(std::string const& hex)
{
    std::string text = hexColorTrim(hex);
    if (!text.empty() && text[0] == '#')
        text = hexColorTrim(text.substr(1));
    uint64_t value = hexColorValue(text);
    auto byte = [value](int shift) { return double((value >> shift) & 0xFF) / 255.0; };
    if (text.size() == 8)
        return OsColor::colorWithRGBA(byte(24), byte(16), byte(8), byte(0));
    return OsColor::colorWithRGBA(byte(16), byte(8), byte(0), 1.0);
}

std::string OsColorHexFromComponents(std::vector<double> const& components)
{
    if (components.size() < 3)
        return {};
    char text[80];
    long r = hexColorByte(components[0]);
    long g = hexColorByte(components[1]);
    long b = hexColorByte(components[2]);
    if (components.size() >= 4 && float(components[3]) != 1.0f)
        std::snprintf(text, sizeof text, "%02lX%02lX%02lX%02lX", r, g, b, hexColorByte(components[3]));
    else
        std::snprintf(text, sizeof text, "%02lX%02lX%02lX", r, g, b);
    return text;
}

std::string OsColorToHex(OsColor const& color)
{
    return OsColorHexFromComponents({ color.red, color.green, color.blue, color.alpha });
}
