#pragma once

#include "OsObject.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One node of a contents, landmarks or page-list tree read from a package's
// navigation file. A root is a plain container: children and a relative href
// base, no target. Finished trees are immutable in practice and may be handed
// to other threads (shared_ptr counts are atomic).
class ZCNavPoint : public OsObject {
public:
    static std::shared_ptr<ZCNavPoint> create();

    std::vector<std::shared_ptr<ZCNavPoint>> const& children() const { return m_children; }
    // Not owned: a node never keeps its parent alive.
    std::shared_ptr<ZCNavPoint> parent() const { return m_parent.lock(); }

    std::optional<std::string> const& navPointId() const { return m_navPointId; }
    std::optional<std::string> const& navPointType() const { return m_navPointType; }
    std::optional<std::string> const& navPointValue() const { return m_navPointValue; }
    // The target href with its fragment, percent-escapes already removed.
    std::optional<std::string> const& contentFile() const { return m_contentFile; }
    std::optional<std::string> const& contentName() const { return m_contentName; }
    // Folder of the navigation file (percent-encoded URL path ending in "/"),
    // against which contentFile is relative.
    std::optional<std::string> const& relativeHrefBase() const { return m_relativeHrefBase; }
    // The label as an HTML fragment when it carried markup.
    std::optional<std::string> const& contentHTML() const { return m_contentHTML; }

    void setNavPointId(std::optional<std::string> value) { m_navPointId = std::move(value); }
    void setNavPointType(std::optional<std::string> value) { m_navPointType = std::move(value); }
    void setNavPointValue(std::optional<std::string> value) { m_navPointValue = std::move(value); }
    void setContentName(std::optional<std::string> value) { m_contentName = std::move(value); }
    void setContentHTML(std::optional<std::string> value) { m_contentHTML = std::move(value); }
    void setRelativeHrefBase(std::optional<std::string> value) { m_relativeHrefBase = std::move(value); }
    // Stores the href with percent-escapes removed (as written when that fails).
    void setContentFile(std::optional<std::string_view> href);

    std::optional<std::string> const& contentFileIncludingHash() const { return m_contentFile; }
    std::optional<std::string> copyContentFileWithoutHash() const;

    // Ignores an absent child; sets the child's parent to this node.
    void addChild(std::shared_ptr<ZCNavPoint> child);
    std::shared_ptr<ZCNavPoint> childAtIndex(size_t index) const;
    // Removes the first occurrence (by identity); the child's parent link stays.
    void removeChild(ZCNavPoint const* child);

    // Takes `child` out of this node and appends its children here, in order.
    void spliceOutChild(std::shared_ptr<ZCNavPoint> const& child);

private:
    ZCNavPoint() = default;

    std::vector<std::shared_ptr<ZCNavPoint>> m_children;
    std::weak_ptr<ZCNavPoint> m_parent;
    std::optional<std::string> m_navPointId;
    std::optional<std::string> m_navPointType;
    std::optional<std::string> m_navPointValue;
    std::optional<std::string> m_contentFile;
    std::optional<std::string> m_contentName;
    std::optional<std::string> m_relativeHrefBase;
    std::optional<std::string> m_contentHTML;
};
