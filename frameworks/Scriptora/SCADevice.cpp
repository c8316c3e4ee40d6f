#include "SCADevice.h"

#include "OsDevice.h"

#include <cstdlib>
#include <string_view>

bool SCADevice::isInternalBuild()
{
    char const* value = std::getenv("FOLIRA_INTERNAL_BUILD");
    return value && std::string_view(value) == "1";
}

std::string SCADevice::userAgent()
{
    return "Folira/" + OsDevice::buildVersion() + " (" + OsDevice::model() + "; " + OsDevice::systemName() + " "
        + OsDevice::systemVersion() + ")";
}
