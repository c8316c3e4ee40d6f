#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <mutex>

inline constexpr char const* HXJSNumberOfBooksInRecentsKey = "HXJSNumberOfBooksInRecentsKey";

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
    std::string className() const override { return "HXJSConfiguration"; }

private:
    HXJSConfiguration() = default;
    mutable std::mutex m_lock;
    int64_t m_requested { defaultMaximumNumberOfBooksInRecents };
    int64_t m_maximum { defaultMaximumNumberOfBooksInRecents };
};
