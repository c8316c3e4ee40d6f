#pragma once

#include "OsNotificationCenter.h"

#include <memory>
#include <utility>

// Removes its observer when destroyed.
class OsScopedNotificationObserver {
public:
    OsScopedNotificationObserver() = default;
    OsScopedNotificationObserver(std::shared_ptr<OsNotificationCenter> center, OsNotificationObserverRef token)
        : m_center(std::move(center)), m_token(std::move(token)) { }
    OsScopedNotificationObserver(OsScopedNotificationObserver&&) = default;
    OsScopedNotificationObserver& operator=(OsScopedNotificationObserver&& other)
    {
        if (this != &other) {
            reset();
            m_center = std::move(other.m_center);
            m_token = std::move(other.m_token);
        }
        return *this;
    }
    ~OsScopedNotificationObserver() { reset(); }
    void reset()
    {
        if (m_center && m_token)
            m_center->removeObserver(m_token);
        m_center.reset();
        m_token.reset();
    }

private:
    std::shared_ptr<OsNotificationCenter> m_center;
    OsNotificationObserverRef m_token;
};
