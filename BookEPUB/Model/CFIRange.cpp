#include "CFIRange.h"

#include "CFI.h"

#include <ostream>

std::string CFIRange::description() const
{
    return "start: " + redactedCFI(start) + " | end: " + redactedCFI(end);
}

std::ostream& operator<<(std::ostream& out, CFIRange const& range)
{
    return out << range.description();
}
