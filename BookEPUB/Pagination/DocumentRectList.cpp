#include "DocumentRectList.h"

#include <algorithm>
#include <cmath>

namespace {

OsRect drlSwapped(OsRect rect) { return OsRect { { rect.origin.y, rect.origin.x }, { rect.size.height, rect.size.width } }; }

OsRect drlStandard(OsRect rect)
{
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

double drlMinX(OsRect r) { return drlStandard(r).origin.x; }
double drlMaxX(OsRect r) { r = drlStandard(r); return r.origin.x + r.size.width; }
double drlMinY(OsRect r) { return drlStandard(r).origin.y; }
double drlMaxY(OsRect r) { r = drlStandard(r); return r.origin.y + r.size.height; }

bool drlContains(OsRect outer, OsRect inner)
{
    return drlMinX(outer) <= drlMinX(inner) && drlMinY(outer) <= drlMinY(inner) && drlMaxX(inner) <= drlMaxX(outer)
        && drlMaxY(inner) <= drlMaxY(outer);
}

OsRect drlUnion(OsRect a, OsRect b)
{
    double minX = std::min(drlMinX(a), drlMinX(b)), minY = std::min(drlMinY(a), drlMinY(b));
    double maxX = std::max(drlMaxX(a), drlMaxX(b)), maxY = std::max(drlMaxY(a), drlMaxY(b));
    return OsRect { { minX, minY }, { maxX - minX, maxY - minY } };
}

} // namespace

DocumentRectList::DocumentRectList(std::vector<DocumentRelativeRect> const& rects, bool isVertical)
{
    for (auto const& rect : rects)
        m_storage.push_back({ rect, isVertical ? drlSwapped(rect.value) : rect.value });
}

bool DocumentRectList::onSameLine(OsRect const& a, OsRect const& b)
{
    return std::max(drlMinY(a), drlMinY(b)) < std::min(drlMaxY(a), drlMaxY(b));
}

bool DocumentRectList::comesBefore(Element const& a, Element const& b)
{
    if (onSameLine(a.normalizedRect, b.normalizedRect))
        return drlMinX(a.normalizedRect) < drlMinX(b.normalizedRect);
    return drlMinY(a.normalizedRect) < drlMinY(b.normalizedRect);
}

void DocumentRectList::removeTinyRects()
{
    std::erase_if(m_storage, [](Element const& element) {
        return std::fabs(element.rect.value.size.width) <= sliverLimit || std::fabs(element.rect.value.size.height) <= sliverLimit;
    });
}

void DocumentRectList::sort()
{
    for (size_t i = 1; i < m_storage.size(); ++i) {
        Element element = m_storage[i];
        size_t j = i;
        while (j > 0 && comesBefore(element, m_storage[j - 1])) {
            m_storage[j] = m_storage[j - 1];
            --j;
        }
        m_storage[j] = element;
    }
}

void DocumentRectList::removeEnclosingRects()
{
    std::vector<Element> kept;
    for (size_t i = 0; i < m_storage.size(); ++i) {
        auto const& element = m_storage[i];
        if (i > 0 && drlContains(element.normalizedRect, m_storage[i - 1].normalizedRect))
            continue;
        if (i + 1 < m_storage.size()) {
            auto const& next = m_storage[i + 1].normalizedRect;
            bool equal = element.normalizedRect == next;
            if (!equal && drlContains(element.normalizedRect, next))
                continue;
        }
        kept.push_back(element);
    }
    m_storage = std::move(kept);
}

void DocumentRectList::mergeAdjacentRects()
{
    std::vector<Element> merged;
    for (auto const& element : m_storage) {
        if (!merged.empty()) {
            auto& last = merged.back();
            if (onSameLine(last.normalizedRect, element.normalizedRect)
                && std::fabs(drlMinX(element.normalizedRect) - drlMaxX(last.normalizedRect)) < joiningDistance) {
                if (auto joined = last.rect.unionWith(element.rect)) {
                    last.rect = *joined;
                    last.normalizedRect = drlUnion(last.normalizedRect, element.normalizedRect);
                    continue;
                }
            }
        }
        merged.push_back(element);
    }
    m_storage = std::move(merged);
}

std::vector<DocumentRelativeRect> DocumentRectList::rects() const
{
    std::vector<DocumentRelativeRect> rects;
    for (auto const& element : m_storage)
        rects.push_back(element.rect);
    return rects;
}
