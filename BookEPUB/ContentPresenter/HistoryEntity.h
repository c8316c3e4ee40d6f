#pragma once

#include "OsUUID.h"
#include "OsValue.h"
#include "PageLocation.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A point of the reader's navigation history: where the reader was (a CFI,
// or a page when no CFI was known) and when.
struct HistoryEntity {
    OsUUID uuid;
    std::variant<std::string, PageLocation> location;
    OsDate dateCreated;

    // A fresh point, made now.
    static HistoryEntity withCFI(std::string cfi);
    static HistoryEntity withPage(int64_t pageOffset, int64_t ordinal);

    std::string const* cfi() const { return std::get_if<std::string>(&location); }
    PageLocation const* page() const { return std::get_if<PageLocation>(&location); }
    // "HistoryEntity(location: ..., uuid: ...)", the CFI redacted.
    std::string description() const;
    std::string locationDescription() const;
    bool operator==(HistoryEntity const&) const = default;
};

// The navigation history of the open book, in history order.
class NavigationHistoryProviding {
public:
    virtual ~NavigationHistoryProviding() = default;
    virtual std::vector<HistoryEntity> historyList() const = 0;
};

// The back and forward list as the current-location controller drives it.
class NavigationHistoryControlling {
public:
    virtual ~NavigationHistoryControlling() = default;
    virtual bool endOfList() const = 0;
    virtual void add(HistoryEntity) = 0;
    virtual void clearForwardHistory() = 0;
    virtual std::optional<HistoryEntity> moveTo(OsUUID const&) = 0;
    virtual std::optional<HistoryEntity> next() const = 0;
    virtual std::optional<HistoryEntity> previous() const = 0;
    virtual bool hasHistory(OsUUID const&) const = 0;
};

// The in-memory history of one open book: a list, oldest first, and a
// cursor that is the list's count at the live end, or the index of the
// point the reader went to. Main queue only.
class NavigationHistoryController : public NavigationHistoryProviding, public NavigationHistoryControlling {
public:
    NavigationHistoryController() = default;

    std::vector<HistoryEntity> historyList() const override { return m_historyList; }
    bool endOfList() const override { return m_cursor == static_cast<int64_t>(m_historyList.size()); }
    void add(HistoryEntity) override;
    void clearForwardHistory() override;
    std::optional<HistoryEntity> moveTo(OsUUID const&) override;
    std::optional<HistoryEntity> next() const override { return at(m_cursor + 1); }
    std::optional<HistoryEntity> previous() const override { return at(m_cursor - 1); }
    bool hasHistory(OsUUID const&) const override;

    int64_t cursor() const { return m_cursor; }

private:
    std::optional<HistoryEntity> at(int64_t index) const;
    // Drops the point at the cursor and everything after it.
    int64_t trimFromCursor();

    std::vector<HistoryEntity> m_historyList;
    int64_t m_cursor { 0 };
};
