#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

inline constexpr char const* HXJSNumberOfBooksInRecentsKey = "HXJSNumberOfBooksInRecentsKey";

// Told on the thread that updated the configuration, with the keys that changed.
class HXJSConfigurationObserving {
public:
    virtual ~HXJSConfigurationObserving() = default;
    virtual void javascriptConfigurationUpdatedKeys(class HXJSConfiguration&, std::set<std::string> const& keys) = 0;
};

// What the store's scripts configure of the application. The number of
// books in the recents list is what the scripts asked for, held within the
// configuration's maximum.
class HXJSConfiguration : public OsObject {
public:
    static std::shared_ptr<HXJSConfiguration> sharedInstance();
    void updateConfiguration(OsDictionary const& configuration);
    int64_t numberOfBooksAllowedInRecentsList() const;
    void setMaximumNumberOfBooksInRecents(int64_t maximum);
    static constexpr int64_t defaultMaximumNumberOfBooksInRecents = 10;

    // When to reopen the last open book at launch: thresholds in days of
    // time away (keys "openBookDefaultBehaviorOverride",
    // "openBookOpenBehaviorOverride", "openBookClosedSpreadBehaviorOverride"),
    // and dates in seconds since 1970 ("dateSinceLastActiveOverride",
    // "dateRequiredForActiveBook"). Until the scripts say otherwise: 1, 7
    // and 3 days, no dates.
    double openBookDefaultBehaviorOverride() const;
    double openBookOpenBehaviorOverride() const;
    double openBookClosedSpreadBehaviorOverride() const;
    std::optional<OsDate> dateSinceLastActiveOverride() const;
    std::optional<OsDate> dateRequiredForActiveBook() const;

    // Observers are held weakly.
    void addObserver(std::weak_ptr<HXJSConfigurationObserving> observer);
    std::string className() const override { return "HXJSConfiguration"; }

private:
    HXJSConfiguration() = default;
    mutable std::mutex m_lock;
    double m_openBookDefault { 1 };
    double m_openBookOpen { 7 };
    double m_openBookClosedSpread { 3 };
    std::optional<OsDate> m_dateSinceLastActive;
    std::optional<OsDate> m_dateRequiredForActiveBook;
    std::vector<std::weak_ptr<HXJSConfigurationObserving>> m_observers;
    int64_t m_requested { defaultMaximumNumberOfBooksInRecents };
    int64_t m_maximum { defaultMaximumNumberOfBooksInRecents };
};
