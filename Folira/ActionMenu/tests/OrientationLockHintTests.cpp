#include "BookReaderStateManager.h"
#include "EngagementManager.h"
#include "OrientationLockHintController.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace OrientationLockHintTestsDetail {

struct HintFixture {
    OsVirtualClockScope clock;
    OsInterfaceOrientation interface { OsInterfaceOrientation::Portrait };
    OsDeviceOrientation device { OsDeviceOrientation::Portrait };
    std::vector<std::string> signals;
    std::shared_ptr<BookReaderStateManager> owner = BookReaderStateManager::create(nullptr, nullptr, nullptr);
    std::shared_ptr<OrientationLockHintViewModel> model = OrientationLockHintViewModel::create();
    std::shared_ptr<OrientationLockHintController> controller;

    HintFixture()
    {
        owner->orientationTracker()->setOrientationSources([this] { return interface; }, [this] { return device; });
        auto engagement = EngagementManager::create([this](std::string const& name, OsDictionary const&) { signals.push_back(name); });
        controller = OrientationLockHintController::create(model, engagement, owner);
        model->orientationLockHandler = controller;
    }
    void rotate(OsInterfaceOrientation i, OsDeviceOrientation d)
    {
        interface = i;
        device = d;
        owner->orientationTracker()->updateInterfaceOrientation();
        owner->orientationTracker()->updateDeviceOrientation();
    }
};

} // namespace OrientationLockHintTestsDetail

using namespace OrientationLockHintTestsDetail;

TEST(OrientationLockHintController, RotationsShowTheHintForFourSecondsAfterTheLast)
{
    HintFixture f;
    // The first device report has no previous interface orientation: no hint.
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::Portrait);
    EXPECT_FALSE(f.model->isHintShown.value());

    f.rotate(OsInterfaceOrientation::LandscapeLeft, OsDeviceOrientation::LandscapeRight);
    EXPECT_TRUE(f.model->isHintShown.value());
    EXPECT_EQ(f.signals, (std::vector<std::string> { "orientationDidChangeWhileReading" }));
    f.clock.advance(3);
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::Portrait);
    f.clock.advance(3);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(f.model->isHintShown.value()) << "the second rotation restarted the four seconds";
    f.clock.advance(1.1);
    EXPECT_EVENTUALLY(!f.model->isHintShown.value());
}

TEST(OrientationLockHintController, LockedIconTurnsAgainstTheDeviceAndTapsToggle)
{
    HintFixture f;
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::Portrait);
    f.owner->lockOrientationToPortrait();
    EXPECT_TRUE(f.model->isOrientationLocked.value());
    size_t signals = f.signals.size();
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::LandscapeLeft);
    EXPECT_EQ(f.model->hintRotationDegrees.value(), -270);
    EXPECT_EQ(f.signals.size(), signals) << "no signal while locked";
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::LandscapeRight);
    EXPECT_EQ(f.model->hintRotationDegrees.value(), -90);

    // A tap while locked unlocks; the next update turns the icon back.
    f.model->toggleOrientationLock();
    EXPECT_FALSE(f.owner->isOrientationLocked());
    EXPECT_FALSE(f.model->isOrientationLocked.value());
    f.rotate(OsInterfaceOrientation::Portrait, OsDeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(f.model->hintRotationDegrees.value(), 0);
    f.model->toggleOrientationLock();
    EXPECT_TRUE(f.owner->isOrientationLocked());
    EXPECT_EQ(OrientationLockHintController::angle(5), 0);
}
