#pragma once

// Standard defaults flag of the template interface framework: record
// statistics of live window resizes.
inline constexpr char const* LYUUserDefaultRecordLiveResizeStats = "LYUUserDefaultRecordLiveResizeStats";
