#pragma once

#include "AudiobookLocationMovement.h"
#include "OsPublished.h"
#include "OsPublisher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// An observable on/off switch that a module's owner sets and its presenter
// follows.
class EnabledStateProviding {
public:
    virtual ~EnabledStateProviding() = default;
    virtual bool enabledState() const = 0;
    // The current value to each new subscriber, then every new value.
    virtual OsPublisher<bool> enabledStatePublisher() const = 0;
};

class EnabledStateProvider : public EnabledStateProviding {
public:
    explicit EnabledStateProvider(bool enabledState) : m_enabledState(enabledState) { }
    bool enabledState() const override { return m_enabledState.value(); }
    // Every write is published, also of the same value, on the writer's thread.
    void setEnabledState(bool value) { m_enabledState = value; }
    OsPublisher<bool> enabledStatePublisher() const override { return m_enabledState.publisher(); }

private:
    OsPublished<bool> m_enabledState;
};

// The symbol of an audiobook skip button: the numbered one when the
// platform has it for the interval (in the user's language variant when it
// has that too), else a plus or minus symbol; none without a direction.
std::optional<std::string> skipButtonSymbolName(std::optional<AudiobookLocationMovement::Direction> direction, int64_t interval);
// How often the platform was asked about a symbol (the answers are cached).
size_t skipButtonSymbolLookupCountForTesting();
