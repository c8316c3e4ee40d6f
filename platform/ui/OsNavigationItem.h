#pragma once

#include "OsBarButtonItem.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// What a view controller shows in the bar above it: a title and the bar
// button items on either side. Observers hear every change.
class OsNavigationItem : public OsObject {
public:
    using Items = std::vector<std::shared_ptr<OsBarButtonItem>>;
    static std::shared_ptr<OsNavigationItem> create(std::optional<std::string> title = std::nullopt);

    std::optional<std::string> const& title() const { return m_title; }
    void setTitle(std::optional<std::string>);
    std::optional<Items> const& leftBarButtonItems() const { return m_left; }
    void setLeftBarButtonItems(std::optional<Items>);
    std::optional<Items> const& rightBarButtonItems() const { return m_right; }
    void setRightBarButtonItems(std::optional<Items>);

    // Called after each change; the returned token removes the observer.
    uint64_t addObserver(std::function<void(OsNavigationItem const&)>);
    void removeObserver(uint64_t token);
    std::string className() const override { return "OsNavigationItem"; }

protected:
    OsNavigationItem() = default;

private:
    void changed();
    std::optional<std::string> m_title;
    std::optional<Items> m_left;
    std::optional<Items> m_right;
    std::vector<std::pair<uint64_t, std::function<void(OsNavigationItem const&)>>> m_observers;
    uint64_t m_nextToken { 1 };
};
