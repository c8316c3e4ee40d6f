#include "CloseGestureManager.h"

#include "OsLog.h"

#include <algorithm>

OsLog const& CloseGestureManager::logger()
{
    static OsLog const log("com.kestrane.Folira", "CloseGestureManager");
    return log;
}

void CloseGestureManager::disallow(OsRect rect)
{
    if (std::find(m_disallowedRects.begin(), m_disallowedRects.end(), rect) != m_disallowedRects.end())
        return;
    logger().info("adding disallowed rect for close gesture: {}", OsPrivate(OsStringFromRect(rect)));
    m_disallowedRects.push_back(rect);
}

void CloseGestureManager::allow(OsRect rect)
{
    auto it = std::find(m_disallowedRects.begin(), m_disallowedRects.end(), rect);
    if (it == m_disallowedRects.end()) {
        logger().error("Rect was not disallowed for close gesture, cannot now allow it.  ignored removal: {}", OsPrivate(OsStringFromRect(rect)));
        return;
    }
    logger().info("removing disallowed rect for close gesture: {}", OsPrivate(OsStringFromRect(rect)));
    m_disallowedRects.erase(it);
}

bool CloseGestureManager::allowsGestureAt(OsPoint point) const
{
    return std::none_of(m_disallowedRects.begin(), m_disallowedRects.end(), [&](OsRect const& r) { return r.contains(point); });
}
