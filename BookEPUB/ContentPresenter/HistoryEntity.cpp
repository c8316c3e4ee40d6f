#include "HistoryEntity.h"

std::string HistoryEntity::description() const
{
    std::string where = cfi() ? "cfi" : std::get<PageLocation>(location).stringValue();
    return "<HistoryEntity uuid: " + uuid.uuidString() + " location: " + where + ">";
}
