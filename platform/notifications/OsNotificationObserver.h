#pragma once

#include "OsObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The token of a block observer of an OsNotificationCenter.
class OsNotificationObserver : public OsObject {
public:
    static std::shared_ptr<OsNotificationObserver> create(uint64_t identifier);
    uint64_t identifier() const { return m_identifier; }
    // False once removed from its center.
    bool isActive() const { return m_active.load(); }
    void deactivate() { m_active = false; }

private:
    explicit OsNotificationObserver(uint64_t identifier) : m_identifier(identifier) { }
    uint64_t m_identifier;
    std::atomic<bool> m_active { true };
};
using OsNotificationObserverRef = std::shared_ptr<OsNotificationObserver>;
