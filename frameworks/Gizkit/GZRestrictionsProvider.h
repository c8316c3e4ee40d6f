#pragma once

#include "OsObject.h"

#include <memory>

// The device's restrictions as the application sees them, kept in the
// restrictions defaults suite; everything is allowed unless a key says no.
class GZRestrictionsProvider : public OsObject {
public:
    static constexpr char const* suiteName = "com.kestrane.restrictions";
    static constexpr char const* allowBookStoreKey = "allowBookStore";
    static std::shared_ptr<GZRestrictionsProvider> sharedProvider();
    bool isBookStoreAllowed() const;
    std::string className() const override { return "GZRestrictionsProvider"; }

private:
    GZRestrictionsProvider() = default;
};
