#include "HistoryEntity.h"

#include "CFI.h"
#include "OsClock.h"
#include "OsLog.h"

namespace {

OsLog const& navigationHistoryLog()
{
    static OsLog const log("com.kestrane.Folira.BookEPUB", "NavigationHistoryController");
    return log;
}

} // namespace

HistoryEntity HistoryEntity::withCFI(std::string cfi)
{
    return { OsUUID::random(), std::move(cfi), OsClock::dateNow() };
}

HistoryEntity HistoryEntity::withPage(int64_t pageOffset, int64_t ordinal)
{
    return { OsUUID::random(), PageLocation { ordinal, pageOffset }, OsClock::dateNow() };
}

std::string HistoryEntity::locationDescription() const
{
    if (auto const* text = cfi())
        return "HistoryEntity.Location(cfi: " + redactedCFI(*text) + ")";
    return "HistoryEntity.Location(pageLocation: " + page()->description() + ")";
}

std::string HistoryEntity::description() const
{
    return "HistoryEntity(location: " + locationDescription() + ", uuid: " + uuid.uuidString() + ")";
}

std::optional<HistoryEntity> NavigationHistoryController::at(int64_t index) const
{
    if (index < 0 || index >= static_cast<int64_t>(m_historyList.size()))
        return std::nullopt;
    return m_historyList[static_cast<size_t>(index)];
}

int64_t NavigationHistoryController::trimFromCursor()
{
    auto count = static_cast<int64_t>(m_historyList.size());
    if (m_cursor < 0 || m_cursor >= count)
        return 0;
    m_historyList.erase(m_historyList.begin() + m_cursor, m_historyList.end());
    return count - m_cursor;
}

void NavigationHistoryController::add(HistoryEntity entity)
{
    if (!endOfList()) {
        if (auto trimmed = trimFromCursor())
            navigationHistoryLog().debug("Trim last {} history entities", trimmed);
    }
    m_historyList.push_back(std::move(entity));
    m_cursor = static_cast<int64_t>(m_historyList.size());
    navigationHistoryLog().debug("Appended {} - position at: {}", m_historyList.back().description(), m_cursor);
}

void NavigationHistoryController::clearForwardHistory()
{
    if (endOfList())
        return;
    if (trimFromCursor()) {
        m_cursor = static_cast<int64_t>(m_historyList.size());
        navigationHistoryLog().debug("Clearing out forward history entities");
    }
}

std::optional<HistoryEntity> NavigationHistoryController::moveTo(OsUUID const& uuid)
{
    for (size_t index = 0; index < m_historyList.size(); ++index) {
        if (m_historyList[index].uuid == uuid) {
            m_cursor = static_cast<int64_t>(index);
            navigationHistoryLog().debug("Move position to: {}", m_cursor);
            return m_historyList[index];
        }
    }
    navigationHistoryLog().error("Attempted to move to an uuid that does not exist ({})", uuid.uuidString());
    return std::nullopt;
}

bool NavigationHistoryController::hasHistory(OsUUID const& uuid) const
{
    for (auto const& entity : m_historyList)
        if (entity.uuid == uuid)
            return true;
    return false;
}
