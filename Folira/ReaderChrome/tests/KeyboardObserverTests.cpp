#include "KeyboardObserver.h"
#include "OsKeyboard.h"
#include "OsNotificationCenter.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

namespace {
OsDictionary keyboardUserInfo(double duration)
{
    return OsDictionary { { OsKeyboardFrameBeginUserInfoKey, OsValueWithRect({ 0, 820, 1180, 300 }) },
        { OsKeyboardFrameEndUserInfoKey, OsValueWithRect({ 0, 520, 1180, 300 }) }, { OsKeyboardAnimationDurationUserInfoKey, OsValue(float(duration)) },
        { OsKeyboardAnimationCurveUserInfoKey, OsValue(7) }, { OsKeyboardIsLocalUserInfoKey, OsValue(true) } };
}
}

TEST(KeyboardObserver, ReportsParsedNotificationsWhileItLives)
{
    using Option = KeyboardObserver::Option;
    auto center = OsNotificationCenter::defaultCenter();
    std::vector<std::pair<Option, KeyboardAvoidance>> seen;
    std::optional<KeyboardObserver> observer;
    observer.emplace(std::set<Option> { Option::willShow, Option::didHide, Option::willChangeFrame },
        [&](Option option, KeyboardAvoidance const& avoidance) { seen.emplace_back(option, avoidance); });

    center->postNotificationName(OsKeyboardWillShowNotification, nullptr, keyboardUserInfo(0.3));
    center->postNotificationName(OsKeyboardDidShowNotification, nullptr, keyboardUserInfo(0.3));
    center->postNotificationName(OsKeyboardDidHideNotification, nullptr, keyboardUserInfo(0.25));
    center->postNotificationName(OsKeyboardWillChangeFrameNotification, nullptr);
    auto partial = keyboardUserInfo(0.25);
    partial.remove(OsKeyboardIsLocalUserInfoKey);
    center->postNotificationName(OsKeyboardWillShowNotification, nullptr, partial);
    ASSERT_EQ(seen.size(), 2u) << "only chosen notifications with complete user info";
    EXPECT_EQ(seen[0].first, Option::willShow);
    EXPECT_EQ(seen[0].second.animationDuration, double(0.3f)) << "the duration travels in single precision";
    EXPECT_EQ(seen[1].second.animationDuration, 0.25);
    EXPECT_EQ(seen[0].second.endFrame, OsRect(0, 520, 1180, 300));
    EXPECT_TRUE(seen[0].second.local);
    EXPECT_EQ(seen[0].second.animationOptions(), OsViewAnimationOptions(458752));

    observer.reset();
    center->postNotificationName(OsKeyboardWillShowNotification, nullptr, keyboardUserInfo(0.3));
    EXPECT_EQ(seen.size(), 2u) << "an ended observer hears nothing";
}

TEST(KeyboardAvoidance, TheBottomInsetCoversTheKeyboardBeyondTheSystemInset)
{
    EXPECT_EQ(KeyboardAvoidance::bottomInset(800, 500, 334, 300), 266);
    EXPECT_EQ(KeyboardAvoidance::bottomInset(800, 800, 34, 0), 0) << "a keyboard at the bottom edge";
    EXPECT_EQ(KeyboardAvoidance::bottomInset(800, 900, 34, 0), 0) << "a keyboard below the view";
    EXPECT_EQ(KeyboardAvoidance::bottomInset(NAN, 500, 34, 0), 0);

    auto controller = OsViewController::create();
    KeyboardAvoidance avoidance;
    avoidance.endFrame = { 0, 500, 800, 300 };
    EXPECT_FALSE(avoidance.additionalSafeAreaInsets(*controller)) << "no view loaded";
    controller->view()->setFrame({ 0, 0, 800, 800 });
    auto insets = avoidance.additionalSafeAreaInsets(*controller);
    ASSERT_TRUE(insets);
    EXPECT_EQ(insets->bottom, 300);
    EXPECT_EQ(insets->top, 0);
}
