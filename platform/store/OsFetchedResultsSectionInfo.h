#pragma once

#include <memory>
#include <string>
#include <vector>

class OsManagedObject;

// One section of a fetched-results controller: the objects whose section
// key path has the same value, in fetch order.
class OsFetchedResultsSectionInfo {
public:
    OsFetchedResultsSectionInfo(std::string name, std::string indexTitle)
        : m_name(std::move(name))
        , m_indexTitle(std::move(indexTitle))
    {
    }

    std::string const& name() const { return m_name; }
    std::string const& indexTitle() const { return m_indexTitle; }
    int64_t numberOfObjects() const { return int64_t(m_objects.size()); }
    std::vector<std::shared_ptr<OsManagedObject>> const& objects() const { return m_objects; }

private:
    friend class OsFetchedResultsController;
    std::string m_name;
    std::string m_indexTitle;
    std::vector<std::shared_ptr<OsManagedObject>> m_objects;
};
