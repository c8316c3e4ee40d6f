#include "HXSyncUserDefaults.h"

#include "GZAppGroup.h"

#include "OsUserDefaults.h"

namespace {
bool hxSyncFlag(char const* key)
{
    return GZAppGroup::folira()->userDefaults()->boolForKey(key);
}
}

std::vector<std::string> const& HXSyncUserDefaults::keys()
{
    static auto* keys = new std::vector<std::string> { collectionSyncKey, readingNowSyncKey, annotationSyncKey, nimbraDriveForFoliraKey,
        globalNimbraDriveSyncKey, nimbraBaseSyncKey, signedIntoNimbraKey };
    return *keys;
}

bool HXSyncUserDefaults::isCollectionSyncOptedIn() { return hxSyncFlag(collectionSyncKey); }
bool HXSyncUserDefaults::isReadingNowSyncOptedIn() { return hxSyncFlag(readingNowSyncKey); }
bool HXSyncUserDefaults::isAnnotationSyncOptedIn() { return hxSyncFlag(annotationSyncKey); }
bool HXSyncUserDefaults::isNimbraDriveEnabledForFolira() { return hxSyncFlag(nimbraDriveForFoliraKey); }
bool HXSyncUserDefaults::isGlobalNimbraDriveSyncOptedIn() { return hxSyncFlag(globalNimbraDriveSyncKey); }
bool HXSyncUserDefaults::isNimbraBaseSyncOptedIn() { return hxSyncFlag(nimbraBaseSyncKey); }
bool HXSyncUserDefaults::isSignedIntoNimbra() { return hxSyncFlag(signedIntoNimbraKey); }

int64_t HXSyncUserDefaults::syncDefaultsWithPrivacyAccess()
{
    auto stored = OsUserDefaults::standardUserDefaults()->persistentDomain();
    auto group = GZAppGroup::folira()->userDefaults();
    auto shared = group->persistentDomain();
    int64_t changed = 0;
    for (auto const& key : keys()) {
        auto const* value = stored.find(key);
        if (!value)
            continue;
        auto const* current = shared.find(key);
        if (current && *current == *value)
            continue;
        group->setObject(*value, key);
        ++changed;
    }
    if (changed)
        group->synchronize();
    return changed;
}

std::shared_ptr<HXSyncUserDefaultsStateHandler> HXSyncUserDefaults::makeOSStateHandler()
{
    return std::shared_ptr<HXSyncUserDefaultsStateHandler>(new HXSyncUserDefaultsStateHandler);
}

OsDictionary HXSyncUserDefaultsStateHandler::stateDictionary() const
{
    OsDictionary state;
    for (auto const& key : HXSyncUserDefaults::keys())
        state.set(key, hxSyncFlag(key.c_str()));
    return state;
}
