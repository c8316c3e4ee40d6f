#include "HQRLocalCloudData.h"

#include "GZAppGroup.h"

#include "OsDeviceFolder.h"
#include "OsUserDefaults.h"

#include <filesystem>
#include <system_error>

OsLog const& HQRNimbraBaseLog()
{
    static OsLog const log("com.kestrane.Hqstore", "NimbraBase");
    return log;
}

std::string HQRLocalCloudData::folderForComponent(std::string const& component)
{
    return (std::filesystem::path(OsDeviceFolder::libraryPath()) / "CloudData" / component).string();
}

void HQRLocalCloudData::deleteComponent(std::string const& component, std::function<void(std::optional<OsError>)> const& completion)
{
    std::error_code error;
    std::filesystem::remove_all(folderForComponent(component), error);
    std::optional<OsError> failure;
    if (error)
        failure = OsError("HQRLocalCloudDataErrorDomain", error.value(), error.message());
    if (completion)
        completion(failure);
}

void HQRNimbraIdentityTokenTracker::fetchCurrentToken()
{
    auto value = GZAppGroup::folira()->userDefaults()->objectForKey(currentTokenKey);
    if (value.isString() && !value.stringValue().empty())
        m_currentToken = value.stringValue();
    else
        m_currentToken.reset();
}

bool HQRNimbraIdentityTokenTracker::didUnacknowledgedNimbraLogoutOccur() const
{
    auto acknowledged = OsUserDefaults::standardUserDefaults()->objectForKey(acknowledgedTokenKey);
    if (!acknowledged.isString() || acknowledged.stringValue().empty())
        return false;
    return !m_currentToken || *m_currentToken != acknowledged.stringValue();
}

void HQRNimbraIdentityTokenTracker::acknowledgeNimbraIdentity()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (m_currentToken)
        defaults->setObject(*m_currentToken, acknowledgedTokenKey);
    else
        defaults->removeObjectForKey(acknowledgedTokenKey);
    defaults->synchronize();
}
