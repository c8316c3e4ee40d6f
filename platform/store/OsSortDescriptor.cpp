#include "OsSortDescriptor.h"

#include "OsManagedObject.h"

#include <algorithm>
#include <cstring>

namespace OsSortDescriptorDetail {

int rank(OsValue const& v)
{
    if (v.isNull())
        return 0;
    if (v.isNumber() || v.isDate())
        return 1;
    if (v.isString())
        return 2;
    return 3;
}

double number(OsValue const& v)
{
    return v.isDate() ? v.dateValue().secondsSinceReferenceDate : v.realValue();
}

} // namespace OsSortDescriptorDetail

int OsSortDescriptor::compareValues(OsValue const& a, OsValue const& b) const
{
    using namespace OsSortDescriptorDetail;
    int result = 0;
    int ra = rank(a), rb = rank(b);
    if (ra != rb) {
        result = ra < rb ? -1 : 1;
    } else if (ra == 1) {
        bool ai = (a.isInteger() && !a.isUnsignedInteger()) || a.isBool();
        bool bi = (b.isInteger() && !b.isUnsignedInteger()) || b.isBool();
        if (ai && bi) {
            int64_t x = a.integerValue(), y = b.integerValue();
            result = x < y ? -1 : x > y ? 1 : 0;
        } else {
            double x = number(a), y = number(b);
            result = x < y ? -1 : x > y ? 1 : 0;
        }
    } else if (ra == 2) {
        result = OsStoreText::compare(*a.ifString(), *b.ifString(), m_comparator);
    } else if (ra == 3 && a.isData() && b.isData()) {
        auto const& x = a.dataValue();
        auto const& y = b.dataValue();
        int c = memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        result = c != 0 ? (c < 0 ? -1 : 1) : (x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0);
    }
    return m_ascending ? result : -result;
}

int OsSortDescriptor::compareObjects(OsManagedObject const& a, OsManagedObject const& b) const
{
    return compareValues(a.valueForKeyPath(m_key), b.valueForKeyPath(m_key));
}

void OsSortObjects(std::vector<std::shared_ptr<OsManagedObject>>& objects, std::vector<OsSortDescriptor> const& descriptors)
{
    // Values are read once per object, not once per comparison.
    struct Entry {
        std::shared_ptr<OsManagedObject> object;
        std::vector<OsValue> keys;
    };
    std::vector<Entry> entries;
    entries.reserve(objects.size());
    for (auto& object : objects) {
        Entry entry { std::move(object), {} };
        for (auto const& descriptor : descriptors)
            entry.keys.push_back(entry.object->valueForKeyPath(descriptor.key()));
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(), [&](Entry const& x, Entry const& y) {
        for (size_t i = 0; i < descriptors.size(); ++i) {
            int c = descriptors[i].compareValues(x.keys[i], y.keys[i]);
            if (c != 0)
                return c < 0;
        }
        // Stored objects in key order, then unsaved ones in insertion order.
        auto const& a = x.object->objectID();
        auto const& b = y.object->objectID();
        if (a.isTemporaryID() != b.isTemporaryID())
            return !a.isTemporaryID();
        if (a.isTemporaryID())
            return a.temporaryNumber() < b.temporaryNumber();
        return a.primaryKey() < b.primaryKey();
    });
    objects.clear();
    for (auto& entry : entries)
        objects.push_back(std::move(entry.object));
}
