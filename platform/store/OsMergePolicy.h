#pragma once

// How a context settles a conflict between its unsaved changes to an object
// and a newer stored version of it (written by another context since this
// one read it): when saving, and when merging another context's save.
enum class OsMergePolicyType {
    Error,                          // the save fails with OsStoreError::MergeConflict
    MergeByPropertyStoreTrump,      // property by property, the stored change wins
    MergeByPropertyObjectTrump,     // property by property, the unsaved change wins
    Overwrite,                      // the object's whole state is written over the stored one
    Rollback,                       // the object's unsaved changes are dropped
};

class OsMergePolicy {
public:
    constexpr OsMergePolicy(OsMergePolicyType type = OsMergePolicyType::Error) : m_type(type) { }
    static constexpr OsMergePolicy error() { return { OsMergePolicyType::Error }; }
    static constexpr OsMergePolicy mergeByPropertyStoreTrump() { return { OsMergePolicyType::MergeByPropertyStoreTrump }; }
    static constexpr OsMergePolicy mergeByPropertyObjectTrump() { return { OsMergePolicyType::MergeByPropertyObjectTrump }; }
    static constexpr OsMergePolicy overwrite() { return { OsMergePolicyType::Overwrite }; }
    static constexpr OsMergePolicy rollback() { return { OsMergePolicyType::Rollback }; }

    constexpr OsMergePolicyType type() const { return m_type; }
    constexpr bool operator==(OsMergePolicy const&) const = default;
    char const* name() const;

private:
    OsMergePolicyType m_type;
};
