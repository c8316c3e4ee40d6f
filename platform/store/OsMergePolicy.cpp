#include "OsMergePolicy.h"

char const* OsMergePolicy::name() const
{
    switch (m_type) {
    case OsMergePolicyType::Error: return "error";
    case OsMergePolicyType::MergeByPropertyStoreTrump: return "mergeByPropertyStoreTrump";
    case OsMergePolicyType::MergeByPropertyObjectTrump: return "mergeByPropertyObjectTrump";
    case OsMergePolicyType::Overwrite: return "overwrite";
    case OsMergePolicyType::Rollback: return "rollback";
    }
    return "?";
}
