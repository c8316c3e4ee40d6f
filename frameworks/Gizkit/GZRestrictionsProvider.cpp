#include "GZRestrictionsProvider.h"

#include "OsUserDefaults.h"

std::shared_ptr<GZRestrictionsProvider> GZRestrictionsProvider::sharedProvider()
{
    static auto provider = std::shared_ptr<GZRestrictionsProvider>(new GZRestrictionsProvider);
    return provider;
}

bool GZRestrictionsProvider::isBookStoreAllowed() const
{
    auto defaults = OsUserDefaults::create(suiteName);
    return !defaults || defaults->objectForKey(allowBookStoreKey).boolValue(true);
}
