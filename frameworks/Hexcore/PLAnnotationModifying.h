#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsManagedObjectContext;
class PLAnnotation;

// Fetches or creates records by identifier. With `kind` 1 an identifier that
// has no record gets a new, empty one; any other kind hands over only records
// that exist, so removing or rewriting annotations never creates any.
inline constexpr int64_t kPLAnnotationModifyKindCreatingMissing = 1;
inline constexpr int64_t kPLAnnotationModifyKindExistingOnly = 0;

class PLAnnotationModifying {
public:
    using ModifyBlock = std::function<void(std::vector<std::shared_ptr<PLAnnotation>> const&, std::shared_ptr<OsManagedObjectContext> const&,
        std::function<void()> completion)>;
    virtual ~PLAnnotationModifying() = default;
    // The block runs on the store's user-edit queue; when it calls its
    // completion, the context is saved.
    virtual void modifyAnnotationsWithUUIDs(std::vector<std::string> const& uuids, int64_t kind, ModifyBlock block) = 0;
};
