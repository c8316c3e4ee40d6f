#include "GZAppGroup.h"

#include "OsDeviceFolder.h"
#include "OsUserDefaults.h"

std::shared_ptr<GZAppGroup> GZAppGroup::create(std::string identifier)
{
    auto group = std::shared_ptr<GZAppGroup>(new GZAppGroup);
    group->m_identifier = std::move(identifier);
    return group;
}

std::shared_ptr<GZAppGroup> GZAppGroup::folira()
{
    // Not cached: tests give every run its own device folder, and the suite
    // object itself is cheap to make.
    return create(GZFoliraGroupContainerIdentifier);
}

std::shared_ptr<OsUserDefaults> GZAppGroup::userDefaults() const
{
    return OsUserDefaults::create(m_identifier);
}

std::string GZAppGroup::containerPath() const
{
    return OsDeviceFolder::applicationGroupContainerPath(m_identifier).value_or(std::string());
}
