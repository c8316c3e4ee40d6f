#pragma once

#include "OsError.h"
#include "OsLog.h"

#include <functional>
#include <optional>
#include <string>

OsLog const& HQRNimbraBaseLog();

// Local copies of data that came from the cloud database, one folder per
// component under the library folder ("CloudData/<component>"). After a
// sign-out they are deleted, so the next account starts clean.
class HQRLocalCloudData {
public:
    static std::string folderForComponent(std::string const& component);
    // Removes the component's folder, then calls the completion once with
    // the error of the removal, if any (a missing folder is no error).
    static void deleteComponent(std::string const& component, std::function<void(std::optional<OsError>)> const& completion);
};

// The cloud-database controller, the global metadata and the reading
// statistics: their local copies of cloud data.
class HXNimbraBaseController {
public:
    static void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
    {
        HQRLocalCloudData::deleteComponent("NimbraBase", completion);
    }
};
class HQRCloudGlobalMetadataManager {
public:
    static void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
    {
        HQRLocalCloudData::deleteComponent("GlobalMetadata", completion);
    }
};
class HXReadingStatisticsSyncManager {
public:
    static void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
    {
        HQRLocalCloudData::deleteComponent("ReadingStatisticsSync", completion);
    }
};
class HXReadingStatisticsController {
public:
    static void deleteCloudDataWithCompletion(std::function<void(std::optional<OsError>)> const& completion)
    {
        HQRLocalCloudData::deleteComponent("ReadingStatistics", completion);
    }
};

// Which cloud account the device's data belongs to. The signed-in account's
// identity token lies in the application group's defaults
// ("NimbraIdentityToken", written at sign-in); the one the program last
// accepted lies in the standard defaults.
class HQRNimbraIdentityTokenTracker {
public:
    static constexpr char const* currentTokenKey = "NimbraIdentityToken";
    static constexpr char const* acknowledgedTokenKey = "HQRNimbraAcknowledgedIdentityToken";

    void fetchCurrentToken();
    std::optional<std::string> const& currentToken() const { return m_currentToken; }
    // An account was accepted before and none (or another) is signed in now.
    bool didUnacknowledgedNimbraLogoutOccur() const;
    // Accepts the current account (or its absence).
    void acknowledgeNimbraIdentity();

private:
    std::optional<std::string> m_currentToken;
};
