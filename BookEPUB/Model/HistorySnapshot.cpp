#include "HistorySnapshot.h"

#include "CFI.h"

#include <ostream>

std::string HistorySnapshot::Info::description() const
{
    return "Info(uuid: " + uuid.uuidString() + ", location: " + location.description() + ")";
}

std::string HistorySnapshot::description() const
{
    auto text = [](Info const& info) { return info.description(); };
    return "HistorySnapshot(\n    previous: " + redactedCFI(LocationOptionalText(previous, text))
        + "\n    next: " + redactedCFI(LocationOptionalText(next, text)) + "\n)";
}

std::ostream& operator<<(std::ostream& out, HistorySnapshot const& snapshot)
{
    return out << snapshot.description();
}
