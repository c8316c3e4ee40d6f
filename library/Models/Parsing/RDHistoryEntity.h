#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class RDLocation;

// One jump point of the navigation history: where the reader was, a title
// for it, and the page number it had in each pagination layout so the jump
// buttons can show a page without paginating again.
class RDHistoryEntity : public OsObject {
public:
    static constexpr int64_t NotFound = INT64_MAX;
    static std::shared_ptr<RDHistoryEntity> create();

    std::shared_ptr<RDLocation> const& location() const { return m_location; }
    void setLocation(std::shared_ptr<RDLocation> location) { m_location = std::move(location); }
    std::optional<std::string> const& pageTitle() const { return m_pageTitle; }
    void setPageTitle(std::optional<std::string> title) { m_pageTitle = std::move(title); }
    // Layout key → page number. Written by the readers and by the pagination's
    // result step on its own queue, hence the lock.
    OsDictionary pagination() const;

    // The stored page read as a 32-bit number, or NotFound.
    int64_t pageForLookupKey(std::string const& key) const;
    // Only pages from 1 below NotFound under a non-empty key are kept.
    void setPageForLookupKey(int64_t page, std::string const& key);

    std::string className() const override { return "RDHistoryEntity"; }
    std::string description() const;

private:
    RDHistoryEntity() = default;
    std::shared_ptr<RDLocation> m_location;
    mutable std::mutex m_paginationLock;
    OsDictionary m_pagination;
    std::optional<std::string> m_pageTitle;
};
