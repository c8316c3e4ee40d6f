#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

    // A book's global annotation (its reading position): the records (none
    // on failure), an object the caller may ignore, and the commit that
    // saves the changes made in the block (none on failure).
    using GlobalModifyBlock = std::function<void(std::optional<std::vector<std::shared_ptr<PLAnnotation>>> const&,
        std::shared_ptr<OsManagedObjectContext> const&, std::function<void()> commit)>;
    // Fetches the global annotation of each asset, creating it when there
    // is none, and hands the records to the block on the user-edit queue; the
    // block calls the commit before it returns. A modifier without a store
    // answers with none.
    virtual void modifyGlobalAnnotationsWithAssetIDs(std::vector<std::string> const& assetIDs, int64_t type, GlobalModifyBlock block)
    {
        if (block)
            block(std::nullopt, nullptr, {});
    }
};
