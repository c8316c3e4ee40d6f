#include "RDLibraryDataSourcePerformance.h"

#include "OsUserDefaults.h"

std::shared_ptr<RDLibraryDataSourcePerformance> RDLibraryDataSourcePerformance::create(std::string resource, bool forceRandomBooks)
{
    auto source = std::shared_ptr<RDLibraryDataSourcePerformance>(new RDLibraryDataSourcePerformance);
    source->m_resource = std::move(resource);
    source->m_forceRandomBooks = forceRandomBooks;
    return source;
}

bool RDLibraryDataSourcePerformance::isEnabled() const
{
    return OsUserDefaults::standardUserDefaults()->boolForKey("RDEnablePerformanceDataSource");
}
