#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OsViewController;

// The kind of share a share sheet is prepared for.
enum class AssetActivityShareType { single, group, book };
// The code the underlying item provider takes: 0, 1, 2 in case order.
inline int64_t assetActivityShareTypeCode(AssetActivityShareType type) { return static_cast<int64_t>(type); }

// The share and copy items of the open book: one prepared text excerpt at a time.
class AssetActivityItemProviding {
public:
    virtual ~AssetActivityItemProviding() = default;
    virtual void prepareExcerpt(std::string const& cfi, bool citationsAllowed, std::string const& text, std::optional<std::string> const& note) = 0;
    // The prepared excerpt as pasteboard text, with its citation when it carries one.
    virtual std::optional<std::string> pasteboardString() const = 0;
    // A share sheet for the prepared items.
    virtual std::shared_ptr<OsViewController> activityViewController() const = 0;
    // What the next share sheet shares: a selection, a group or the whole book.
    virtual void setShareType(AssetActivityShareType) { }
};
