#pragma once

#include <cstdint>

// "No such index": the answer of look-ups that find nothing. Stored values
// and script boundaries use it as is, so it stays the largest signed integer.
inline constexpr int64_t OsNotFound = INT64_MAX;
inline constexpr int64_t OsIntegerMax = INT64_MAX;
inline constexpr uint64_t OsUIntegerMax = UINT64_MAX;
