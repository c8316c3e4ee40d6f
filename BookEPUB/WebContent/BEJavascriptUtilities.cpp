#include "BEJavascriptUtilities.h"

#include "OsJSON.h"

#include <cmath>

double BEJavascriptUtilities::floatFromJSON(OsValue const& value)
{
    if (value.isNumber())
        return value.realValue();
    if (auto const* text = value.ifString()) {
        char* end = nullptr;
        double parsed = std::strtod(text->c_str(), &end);
        return std::isfinite(parsed) ? parsed : 0;
    }
    return 0;
}

OsSize BEJavascriptUtilities::sizeFromJSON(OsValue const& value)
{
    if (auto const* array = value.ifArray()) {
        if (array->empty())
            return OsSizeZero;
        return OsSize { floatFromJSON(array->front()), floatFromJSON(array->back()) };
    }
    if (auto const* text = value.ifString()) {
        auto parsed = OsJSONParse(*text);
        if (parsed && parsed->isArray())
            return sizeFromJSON(*parsed);
    }
    return OsSizeZero;
}

OsRect BEJavascriptUtilities::rectFromRectDictionary(OsValue const& value)
{
    auto const* dictionary = value.ifDictionary();
    if (!dictionary)
        return OsRectNull;
    auto const* left = dictionary->find("left");
    auto const* top = dictionary->find("top");
    auto const* width = dictionary->find("width");
    auto const* height = dictionary->find("height");
    if (!left || !top || !width || !height || !left->isNumber() || !top->isNumber() || !width->isNumber() || !height->isNumber())
        return OsRectNull;
    return OsRect(left->realValue(), top->realValue(), width->realValue(), height->realValue());
}

std::map<std::string, OsRect> BEJavascriptUtilities::keyedRectFromKeyedDOMRect(OsValue const& value)
{
    std::map<std::string, OsRect> result;
    for (auto const& [key, rect] : value.dictionaryValue()) {
        auto converted = rectFromRectDictionary(rect);
        if (!converted.isNull())
            result[key] = converted;
    }
    return result;
}

std::map<std::string, std::vector<OsRect>> BEJavascriptUtilities::keyedRectsFromKeyedDOMRects(OsValue const& value)
{
    std::map<std::string, std::vector<OsRect>> result;
    for (auto const& [key, rects] : value.dictionaryValue()) {
        auto& list = result[key];
        for (auto const& rect : rects.arrayValue()) {
            auto converted = rectFromRectDictionary(rect);
            if (!converted.isNull())
                list.push_back(converted);
        }
    }
    return result;
}

std::vector<OsRect> BEJavascriptUtilities::rectsFromArray(OsValue const& value, bool isVerticalDocument)
{
    std::vector<OsRect> rects;
    for (auto const& rect : value.arrayValue()) {
        auto converted = rectFromRectDictionary(rect);
        if (!converted.isNull())
            rects.push_back(converted);
    }
    return _combinedRectsOnSameLineWhichAreNearby(_reduceRectArrayToContainedRects(rects, isVerticalDocument), isVerticalDocument);
}

std::vector<OsRect> BEJavascriptUtilities::_reduceRectArrayToContainedRects(std::vector<OsRect> const& rects, bool isVerticalDocument)
{
    auto sliver = [](OsRect const& r) { return r.width() <= 1 || r.height() <= 1; };
    auto lineMin = [&](OsRect const& r) { return isVerticalDocument ? r.minY() : r.minX(); };
    auto lineMax = [&](OsRect const& r) { return isVerticalDocument ? r.maxY() : r.maxX(); };
    auto crossInset = [&](OsRect const& r) { return isVerticalDocument ? r.insetBy(5, 0) : r.insetBy(0, 5); };
    std::vector<OsRect> kept;
    for (auto const& r : rects) {
        if (sliver(r)) {
            kept.push_back(r);
            continue;
        }
        auto insetR = crossInset(r);
        bool encloses = false;
        for (auto const& g : rects) {
            if (&g == &r || sliver(g) || g == r)
                continue;
            bool within = lineMin(g) >= lineMin(r) && lineMax(g) <= lineMax(r);
            bool identical = lineMin(g) == lineMin(r) && lineMax(g) == lineMax(r);
            if (within && !identical && crossInset(g).intersects(insetR)) {
                encloses = true;
                break;
            }
        }
        if (!encloses)
            kept.push_back(r);
    }
    return kept;
}

std::vector<OsRect> BEJavascriptUtilities::_combinedRectsOnSameLineWhichAreNearby(std::vector<OsRect> const& rects, bool isVerticalDocument)
{
    std::vector<OsRect> result;
    for (auto const& r : rects) {
        if (result.empty()) {
            result.push_back(r);
            continue;
        }
        auto& last = result.back();
        bool combine = false;
        if (!isVerticalDocument) {
            combine = last.minY() == r.minY()
                && (std::fabs(r.minX() - last.maxX()) < 15 || std::fabs(r.maxX() - last.minX()) < 15);
        } else {
            combine = last.minX() == r.minX() && std::fabs(r.minY() - last.maxY()) < 15;
        }
        if (combine)
            last = last.unionWith(r);
        else
            result.push_back(r);
    }
    return result;
}
