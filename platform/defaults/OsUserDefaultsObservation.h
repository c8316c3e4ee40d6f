#pragma once

#include "OsObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

class OsUserDefaults;

// A key observation; it ends when invalidated or destroyed.
class OsUserDefaultsObservation : public OsObject {
public:
    ~OsUserDefaultsObservation() override;
    void invalidate();
    bool isValid() const;

    // Made by OsUserDefaults::addObserver.
    static std::shared_ptr<OsUserDefaultsObservation> create(std::weak_ptr<OsUserDefaults>, uint64_t identifier);
    uint64_t identifier() const { return m_identifier; }

private:
    OsUserDefaultsObservation() = default;
    std::weak_ptr<OsUserDefaults> m_defaults;
    uint64_t m_identifier { 0 };
    std::atomic<bool> m_valid { true };
};
using OsUserDefaultsObservationRef = std::shared_ptr<OsUserDefaultsObservation>;
