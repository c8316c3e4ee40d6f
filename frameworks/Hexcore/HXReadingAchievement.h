#pragma once

#include <cstdint>
#include <string>
#include <variant>

// A reading achievement: the daily reading goal met, the yearly books goal
// met, or a new longest streak of reading days (ending on the day of
// dayKey, "yyyy-MM-dd").
struct HXDailyReadingGoalAchievement {
    bool operator==(HXDailyReadingGoalAchievement const&) const = default;
};
struct HXYearlyBooksGoalAchievement {
    bool operator==(HXYearlyBooksGoalAchievement const&) const = default;
};
struct HXLongestStreakAchievement {
    int64_t days { 0 };
    std::string dayKey;
    bool operator==(HXLongestStreakAchievement const&) const = default;
};
using HXReadingAchievement = std::variant<HXDailyReadingGoalAchievement, HXYearlyBooksGoalAchievement, HXLongestStreakAchievement>;
