#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <memory>
#include <string>
#include <vector>

// Reports the sync switches when the system gathers the program's state
// for a diagnostic report.
class HXSyncUserDefaultsStateHandler : public OsObject {
public:
    OsDictionary stateDictionary() const;
    std::string className() const override { return "HXSyncUserDefaultsStateHandler"; }

private:
    friend class HXSyncUserDefaults;
    HXSyncUserDefaultsStateHandler() = default;
};

// The cloud-sync switches. The settings write them to the standard
// defaults; the sync machinery and the extensions read them from the
// application group's defaults, where syncDefaultsWithPrivacyAccess puts
// them.
class HXSyncUserDefaults {
public:
    static constexpr char const* collectionSyncKey = "HXSyncCollectionsOptedIn";
    static constexpr char const* readingNowSyncKey = "HXSyncReadingNowOptedIn";
    static constexpr char const* annotationSyncKey = "HXSyncAnnotationsOptedIn";
    static constexpr char const* nimbraDriveForFoliraKey = "HXSyncNimbraDriveEnabledForFolira";
    static constexpr char const* globalNimbraDriveSyncKey = "HXSyncGlobalNimbraDriveOptedIn";
    static constexpr char const* nimbraBaseSyncKey = "HXSyncNimbraBaseOptedIn";
    static constexpr char const* signedIntoNimbraKey = "HXSyncSignedIntoNimbra";
    static std::vector<std::string> const& keys();

    static bool isCollectionSyncOptedIn();
    static bool isReadingNowSyncOptedIn();
    static bool isAnnotationSyncOptedIn();
    static bool isNimbraDriveEnabledForFolira();
    static bool isGlobalNimbraDriveSyncOptedIn();
    static bool isNimbraBaseSyncOptedIn();
    static bool isSignedIntoNimbra();

    // Copies the switches stored in the standard defaults to the group's;
    // answers how many changed there.
    static int64_t syncDefaultsWithPrivacyAccess();
    static std::shared_ptr<HXSyncUserDefaultsStateHandler> makeOSStateHandler();
};
