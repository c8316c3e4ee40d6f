#pragma once

#include "OsStoreText.h"

#include <memory>
#include <string>
#include <vector>

class OsManagedObject;
class OsValue;

// One sort key: a key path (through to-one relationships), the direction,
// and how strings compare. Sorting in SQL and in memory agree: nulls come
// first when ascending, numbers before strings before data, ties in primary
// key order.
class OsSortDescriptor {
public:
    using Comparator = OsStoreText::Collation;

    OsSortDescriptor(std::string key, bool ascending = true, Comparator comparator = Comparator::Binary)
        : m_key(std::move(key))
        , m_ascending(ascending)
        , m_comparator(comparator)
    {
    }
    static OsSortDescriptor sortDescriptorWithKey(std::string key, bool ascending = true, Comparator comparator = Comparator::Binary)
    {
        return OsSortDescriptor(std::move(key), ascending, comparator);
    }
    // The platform's selector-named comparisons.
    static OsSortDescriptor caseInsensitive(std::string key, bool ascending = true) { return { std::move(key), ascending, Comparator::CaseInsensitive }; }
    static OsSortDescriptor localized(std::string key, bool ascending = true) { return { std::move(key), ascending, Comparator::Localized }; }
    static OsSortDescriptor localizedStandard(std::string key, bool ascending = true) { return { std::move(key), ascending, Comparator::LocalizedStandard }; }

    std::string const& key() const { return m_key; }
    bool ascending() const { return m_ascending; }
    Comparator comparator() const { return m_comparator; }
    OsSortDescriptor reversedSortDescriptor() const { return { m_key, !m_ascending, m_comparator }; }

    // -1, 0, 1 for two values under this descriptor (direction included).
    int compareValues(OsValue const& a, OsValue const& b) const;
    int compareObjects(OsManagedObject const& a, OsManagedObject const& b) const;

    bool operator==(OsSortDescriptor const&) const = default;

private:
    std::string m_key;
    bool m_ascending;
    Comparator m_comparator;
};

// Sorts objects by the descriptors, ties broken by object ID.
void OsSortObjects(std::vector<std::shared_ptr<OsManagedObject>>&, std::vector<OsSortDescriptor> const&);
