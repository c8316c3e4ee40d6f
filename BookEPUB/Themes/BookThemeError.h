#pragma once

#include "OsError.h"

#include <optional>
#include <vector>

// The errors of the themes database, as OsError of the domain "BookThemeError".
// The payload (the store's error) is the underlying error.
inline constexpr char const* BookThemeErrorDomain = "BookThemeError";

enum class BookThemeErrorCode : int64_t {
    failedToCreate = 1,
    failedToUpdate = 2,
    failedToDelete = 3,
    failedToFetch = 4,
    // A parent identifier names no stored theme.
    presetNotFound = 5,
    missingIdentifier = 6,
};

namespace BookThemeError {
OsError make(BookThemeErrorCode, std::optional<OsError> const& payload = std::nullopt);
inline OsError failedToCreate(std::optional<OsError> const& payload = std::nullopt) { return make(BookThemeErrorCode::failedToCreate, payload); }
inline OsError failedToUpdate(OsError const& payload) { return make(BookThemeErrorCode::failedToUpdate, payload); }
inline OsError failedToDelete(OsError const& payload) { return make(BookThemeErrorCode::failedToDelete, payload); }
inline OsError failedToFetch(std::optional<OsError> const& payload = std::nullopt) { return make(BookThemeErrorCode::failedToFetch, payload); }
inline OsError presetNotFound() { return make(BookThemeErrorCode::presetNotFound); }
inline OsError missingIdentifier() { return make(BookThemeErrorCode::missingIdentifier); }
inline bool is(OsError const& error, BookThemeErrorCode code) { return error.is(BookThemeErrorDomain, int64_t(code)); }
}
