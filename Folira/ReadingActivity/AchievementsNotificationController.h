#pragma once

#include "HXReadingAchievement.h"

#include "OsValue.h"

#include <cstdint>
#include <string>

inline constexpr char const* AchievementsNotificationControllerDidNotifyNotification = "AchievementsNotificationControllerDidNotifyNotification";

// The day keys of reading history: one per calendar day, "yyyy-MM-dd" in
// local time.
struct ReadingHistoryModel {
    static std::string dayKeyForUnixTime(double secondsSince1970);
    static std::string dayKeyForNow();
};

// Posts the notification of a reading achievement.
class AchievementsNotificationController {
public:
    // The goal type and the keys of the notification's title and message.
    static OsDictionary userInfoForAchievement(HXReadingAchievement const&);
    // Posts the achievement's notification (in process, with the user info
    // above) unless a sheet of that kind is showing.
    static void notify(HXReadingAchievement const&, int64_t currentlyShowingSheetKind);
    // The kind of sheet on screen, or -1 for none.
    static void setShowingSheetKind(int64_t kind);
};
