#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsValue.h"

#include <mutex>
#include <optional>

// What the engagement manager keeps about the user's engagement: the
// counts of engagement properties (under their counter keys) and the
// outcome of the last syncs with the cloud database. Thread-safe.
class RDEngagementManagerMetadata : public OsObject {
public:
    static std::shared_ptr<RDEngagementManagerMetadata> create()
    {
        return std::shared_ptr<RDEngagementManagerMetadata>(new RDEngagementManagerMetadata);
    }

    OsDictionary propertyCounts() const { return get(m_propertyCounts); }
    void setPropertyCounts(OsDictionary counts) { set(m_propertyCounts, std::move(counts)); }
    void incrementCountForKey(std::string const& key, int64_t by = 1)
    {
        std::lock_guard lock(m_lock);
        m_propertyCounts.set(key, m_propertyCounts[key].integerValue() + by);
    }

#define RD_ENGAGEMENT_METADATA_FIELD(Type, getter, setter)                                                     \
    std::optional<Type> getter() const { return get(m_##getter); }                                           \
    void setter(std::optional<Type> value) { set(m_##getter, std::move(value)); }
    RD_ENGAGEMENT_METADATA_FIELD(OsDate, lastSyncToNimbraBaseSuccessTimestamp, setLastSyncToNimbraBaseSuccessTimestamp)
    RD_ENGAGEMENT_METADATA_FIELD(OsError, lastSyncToNimbraBaseError, setLastSyncToNimbraBaseError)
    RD_ENGAGEMENT_METADATA_FIELD(OsDate, lastSyncToNimbraBaseErrorTimestamp, setLastSyncToNimbraBaseErrorTimestamp)
    RD_ENGAGEMENT_METADATA_FIELD(OsDate, lastSyncFromNimbraBaseSuccessTimestamp, setLastSyncFromNimbraBaseSuccessTimestamp)
    RD_ENGAGEMENT_METADATA_FIELD(OsError, lastSyncFromNimbraBaseError, setLastSyncFromNimbraBaseError)
    RD_ENGAGEMENT_METADATA_FIELD(OsDate, lastSyncFromNimbraBaseErrorTimestamp, setLastSyncFromNimbraBaseErrorTimestamp)
#undef RD_ENGAGEMENT_METADATA_FIELD

    std::string className() const override { return "RDEngagementManagerMetadata"; }

private:
    RDEngagementManagerMetadata() = default;
    template<class T> T get(T const& field) const
    {
        std::lock_guard lock(m_lock);
        return field;
    }
    template<class T> void set(T& field, T value)
    {
        std::lock_guard lock(m_lock);
        field = std::move(value);
    }
    mutable std::mutex m_lock;
    OsDictionary m_propertyCounts;
    std::optional<OsDate> m_lastSyncToNimbraBaseSuccessTimestamp;
    std::optional<OsError> m_lastSyncToNimbraBaseError;
    std::optional<OsDate> m_lastSyncToNimbraBaseErrorTimestamp;
    std::optional<OsDate> m_lastSyncFromNimbraBaseSuccessTimestamp;
    std::optional<OsError> m_lastSyncFromNimbraBaseError;
    std::optional<OsDate> m_lastSyncFromNimbraBaseErrorTimestamp;
};
