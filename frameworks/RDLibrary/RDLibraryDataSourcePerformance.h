#pragma once

#include "RDLibraryDataSource.h"

// Books for performance tests, read from a bundled resource. Enabled only
// when a test run asks for it.
class RDLibraryDataSourcePerformance : public RDLibraryDataSource {
public:
    static std::shared_ptr<RDLibraryDataSourcePerformance> create(std::string resource, bool forceRandomBooks);
    bool isEnabled() const override;
    std::string const& resource() const { return m_resource; }

private:
    RDLibraryDataSourcePerformance() : RDLibraryDataSource("com.kestrane.folira.performance") { }
    std::string m_resource;
    bool m_forceRandomBooks { false };
};
