#include "ActionMenuStateProviding.h"
#include "BookReaderStateManager.h"
#include "BookThemeEntity.h"
#include "ChromeStateController.h"
#include "OsApplication.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "ReaderShellTestSupport.h"
#include "ReadingSettingsProviding.h"

#include <gtest/gtest.h>

namespace BookReaderStateManagerTestsDetail {
class StateMenu : public ActionMenuStateProviding {
public:
    bool interacted { false };
    std::shared_ptr<OsCurrentValueSubject<bool>> closedSubject { OsCurrentValueSubject<bool>::create(true) };
    bool halfSheet { false };
    std::shared_ptr<OsCurrentValueSubject<bool>> modal { OsCurrentValueSubject<bool>::create(false) };
    bool userDidInteractWithActionMenuItem() const override { return interacted; }
    void setUserDidInteractWithActionMenuItem(bool value) override { interacted = value; }
    bool closed() const override { return closedSubject->value(); }
    void setClosed(bool value) override { closedSubject->send(value); }
    OsPublisher<bool> closedPublisher() const override { return closedSubject->eraseToAnyPublisher(); }
    bool isHalfSheetPresentationOpen() const override { return halfSheet; }
    void setIsHalfSheetPresentationOpen(bool value) override { halfSheet = value; }
    bool isModalPresentationOpen() const override { return modal->value(); }
    void setIsModalPresentationOpen(bool value) override { modal->send(value); }
    OsPublisher<bool> isModalPresentationOpenPublisher() const override { return modal->eraseToAnyPublisher(); }
    OsPublisher<ScrubberState> scrubberStatePublisher() const override { return OsPublisher<ScrubberState>().prepend(ScrubberState::idle); }
};

class StateSettings : public ReadingSettingsProviding {
public:
    std::shared_ptr<OsCurrentValueSubject<BookThemeEntity>> theme { OsCurrentValueSubject<BookThemeEntity>::create(BookThemeEntity {}) };
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return theme->value(); }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return theme->eraseToAnyPublisher(); }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return OsPublisher<float>().prepend(1); }
    PageTurnStyle pageTurnStyle() const override { return PageTurnStyle::slide; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return OsPublisher<PageTurnStyle>().prepend(PageTurnStyle::slide); }
};

class StatusBarCounter : public StatusBarStateChangeHandling {
public:
    int changes { 0 };
    void statusBarStateDidChange() override { ++changes; }
};

class TestChrome : public ChromeStateController {
public:
    static std::shared_ptr<TestChrome> make() { return std::shared_ptr<TestChrome>(new TestChrome); }
};
}

TEST(BookReaderStateManager, StatusBarTable)
{
    using namespace BookReaderStateManagerTestsDetail;
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto settings = std::make_shared<StateSettings>();
    auto chrome = TestChrome::make();
    auto manager = BookReaderStateManager::create(settings, std::make_shared<ReaderShellTestLayoutMode>(), chrome);
    chrome->setHidden(true);

    // No menu: shown, following the theme.
    EXPECT_FALSE(manager->statusBarHidden());
    EXPECT_EQ(manager->statusBarStyle(), StatusBarStyle::darkContent);
    BookThemeEntity night;
    night.hasDarkBackground = true;
    settings->theme->send(night);
    EXPECT_EQ(manager->statusBarStyle(), StatusBarStyle::lightContent);
    settings->theme->send(BookThemeEntity {});

    auto menu = std::make_shared<StateMenu>();
    auto counter = std::make_shared<StatusBarCounter>();
    manager->setStatusBarStateChangehandler(counter);
    manager->setActionMenuStateProvider(menu);
    EXPECT_GE(counter->changes, 1);
    // Nothing above the page: hidden.
    EXPECT_TRUE(manager->statusBarHidden());
    manager->willOpenHalfSheetPresentation();
    EXPECT_FALSE(manager->statusBarHidden());
    menu->halfSheet = false;
    chrome->setHidden(false);
    EXPECT_FALSE(manager->statusBarHidden());
    chrome->setHidden(true);
    defaults->setBool(true, BookReaderStateManager::readerShowStatusBarKey);
    EXPECT_FALSE(manager->statusBarHidden());
    defaults->removeObjectForKey(BookReaderStateManager::readerShowStatusBarKey);

    // A modal sheet on a tablet in full screen: the theme decides.
    manager->willOpenModalPresentation();
    EXPECT_EQ(manager->statusBarStyle(), StatusBarStyle::darkContent);
    auto profile = OsDeviceProfile::phone();
    OsDevice::setProfileForTesting(profile);
    EXPECT_EQ(manager->statusBarStyle(), StatusBarStyle::lightContent);
    OsDevice::setProfileForTesting(std::nullopt);
}

TEST(BookReaderStateManager, OrientationLockIsKeptForTheNextBook)
{
    using namespace BookReaderStateManagerTestsDetail;
    auto settings = std::make_shared<StateSettings>();
    auto menu = std::make_shared<StateMenu>();
    menu->setClosed(false);
    auto manager = BookReaderStateManager::create(settings, std::make_shared<ReaderShellTestLayoutMode>(), nullptr);
    manager->setActionMenuStateProvider(menu);
    std::vector<bool> sent;
    auto sink = manager->isOrientationLockedPublisher().sink([&](bool const& locked) { sent.push_back(locked); });
    EXPECT_TRUE(sent.empty());
    manager->lockOrientationToPortrait();
    EXPECT_TRUE(menu->closed());
    EXPECT_EQ(sent, std::vector<bool> { true });
    EXPECT_EQ(manager->lockedOrientation(), OsInterfaceOrientation::Portrait);
    auto defaults = OsUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->boolForKey(BookReaderStateManager::isOrientationLockedKey));
    EXPECT_EQ(defaults->integerForKey(BookReaderStateManager::lockedOrientationKey), 1);

    auto next = BookReaderStateManager::create(settings, std::make_shared<ReaderShellTestLayoutMode>(), nullptr);
    EXPECT_TRUE(next->isOrientationLocked());
    EXPECT_EQ(next->lockedOrientation(), OsInterfaceOrientation::Portrait);

    manager->unlockOrientation();
    EXPECT_EQ(defaults->integerForKey(BookReaderStateManager::lockedOrientationKey), 0);
    EXPECT_FALSE(defaults->boolForKey(BookReaderStateManager::isOrientationLockedKey));

    // Without a chrome-state controller the accessibility check only logs.
    OsLogStore::clear();
    OsNotificationCenter::defaultCenter()->postNotificationName(OsApplicationWillEnterForegroundNotification);
    EXPECT_EVENTUALLY(!OsLogStore::find("Cannot check if AX needs chromeState, missing controller").empty());
}

TEST(BookReaderStateManager, OrientationTrackerIgnoresFlatAndRepeatedOrientations)
{
    auto tracker = BookOrientationTracker::create();
    OsInterfaceOrientation interface = OsInterfaceOrientation::Portrait;
    OsDeviceOrientation device = OsDeviceOrientation::Portrait;
    tracker->setOrientationSources([&] { return interface; }, [&] { return device; });
    tracker->updateInterfaceOrientation();
    tracker->updateDeviceOrientation();
    interface = OsInterfaceOrientation::LandscapeLeft;
    tracker->updateInterfaceOrientation();
    tracker->updateInterfaceOrientation();
    EXPECT_EQ(tracker->previousInterfaceOrientation(), OsInterfaceOrientation::Portrait);
    EXPECT_EQ(tracker->currentInterfaceOrientation(), OsInterfaceOrientation::LandscapeLeft);
    device = OsDeviceOrientation(5);
    tracker->updateDeviceOrientation();
    device = OsDeviceOrientation(6);
    tracker->updateDeviceOrientation();
    EXPECT_EQ(tracker->currentDeviceOrientation(), OsDeviceOrientation::Portrait);
    EXPECT_EQ(tracker->previousDeviceOrientation(), OsDeviceOrientation::Unknown);
}
