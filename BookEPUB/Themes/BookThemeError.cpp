#include "BookThemeError.h"

namespace BookThemeError {

OsError make(BookThemeErrorCode code, std::optional<OsError> const& payload)
{
    static constexpr char const* names[] = { "", "failedToCreate", "failedToUpdate", "failedToDelete", "failedToFetch",
        "presetNotFound", "missingIdentifier" };
    std::string description = std::string("BookThemeError.") + names[int64_t(code)];
    if (payload)
        description += ": " + payload->localizedDescription();
    OsError error(BookThemeErrorDomain, int64_t(code), description);
    if (payload)
        error.withUnderlyingError(*payload);
    return error;
}

}
