#include "DWLibrary.h"

#include "OsUserDefaults.h"

std::shared_ptr<DWLibrary> DWLibrary::defaultDewlib()
{
    static auto shared = std::make_shared<DWLibrary>();
    return shared;
}

bool DWLibrary::isMultiUser() const
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("DWLibraryIsMultiUser");
}
