#include "AchievementsNotificationController.h"

#include "OsClock.h"
#include "OsNotificationCenter.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<int64_t>& achievementsShowingSheetKind()
{
    static std::atomic<int64_t> kind { -1 };
    return kind;
}
}

std::string ReadingHistoryModel::dayKeyForUnixTime(double secondsSince1970)
{
    std::time_t time = std::time_t(secondsSince1970);
    std::tm local {};
    localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string ReadingHistoryModel::dayKeyForNow()
{
    return dayKeyForUnixTime(OsClock::unixNow());
}

OsDictionary AchievementsNotificationController::userInfoForAchievement(HXReadingAchievement const& achievement)
{
    struct Visitor {
        OsDictionary operator()(HXDailyReadingGoalAchievement const&) const
        {
            return { { "goalType", "dailyReadingGoal" }, { "titleKey", "Daily Goal Achieved" }, { "messageKey", "You met your daily reading goal." } };
        }
        OsDictionary operator()(HXYearlyBooksGoalAchievement const&) const
        {
            return { { "goalType", "yearlyBooksGoal" }, { "titleKey", "Yearly Goal Achieved" }, { "messageKey", "You met your yearly books goal." } };
        }
        OsDictionary operator()(HXLongestStreakAchievement const& streak) const
        {
            return { { "goalType", "longestStreak" }, { "titleKey", "New Longest Streak" }, { "messageKey", "You read %lld days in a row." },
                { "days", streak.days }, { "dayKey", streak.dayKey } };
        }
    };
    return std::visit(Visitor {}, achievement);
}

void AchievementsNotificationController::notify(HXReadingAchievement const& achievement, int64_t currentlyShowingSheetKind)
{
    if (achievementsShowingSheetKind() == currentlyShowingSheetKind)
        return;
    OsNotificationCenter::defaultCenter()->postNotificationName(AchievementsNotificationControllerDidNotifyNotification, nullptr,
        userInfoForAchievement(achievement));
}

void AchievementsNotificationController::setShowingSheetKind(int64_t kind)
{
    achievementsShowingSheetKind() = kind;
}
