#pragma once

#include "BookLayoutModeManaging.h"
#include "LightLevelControlling.h"
#include "OsCurrentValueSubject.h"
#include "OsPassthroughSubject.h"
#include "REBookReaderHostEnvironmentProviding.h"
#include "ReadingAnalyticsEventSubmitting.h"

#include <vector>

// A host environment whose values the test sets and publishes.
class ReaderShellTestHost : public BookReaderHostEnvironment {
public:
    std::shared_ptr<OsCurrentValueSubject<OsRect>> frameSubject { OsCurrentValueSubject<OsRect>::create({}) };
    std::shared_ptr<OsCurrentValueSubject<OsEdgeInsets>> insetsSubject { OsCurrentValueSubject<OsEdgeInsets>::create({}) };
    std::shared_ptr<OsCurrentValueSubject<OsTraitCollection>> traitsSubject { OsCurrentValueSubject<OsTraitCollection>::create({}) };
    double statusBarHeight { 24 };
    int foregroundCalls { 0 };
    int backgroundCalls { 0 };

    OsRect frame() const override { return frameSubject->value(); }
    void setFrame(OsRect rect) override { frameSubject->send(rect); }
    OsEdgeInsets safeAreaInsets() const override { return insetsSubject->value(); }
    void setSafeAreaInsets(OsEdgeInsets insets) override { insetsSubject->send(insets); }
    OsTraitCollection traitCollection() const override { return traitsSubject->value(); }
    void setTraitCollection(OsTraitCollection const& traits) override { traitsSubject->send(traits); }
    double defaultStatusBarHeight() const override { return statusBarHeight; }
    bool isHostedForSnapshotting() const override { return false; }
    void willEnterForeground() override { ++foregroundCalls; }
    void didEnterBackground() override { ++backgroundCalls; }
    OsPublisher<OsRect> framePublisher() const override { return frameSubject->eraseToAnyPublisher(); }
    OsPublisher<OsEdgeInsets> safeAreaInsetsPublisher() const override { return insetsSubject->eraseToAnyPublisher(); }
    OsPublisher<OsTraitCollection> traitCollectionPublisher() const override { return traitsSubject->eraseToAnyPublisher(); }
};

class ReaderShellTestLayoutMode : public BookLayoutModeProviding {
public:
    BEBookLayoutMode mode { BEBookLayoutMode::paged };
    std::shared_ptr<OsPassthroughSubject<BEBookLayoutMode>> subject { OsPassthroughSubject<BEBookLayoutMode>::create() };
    BEBookLayoutMode layoutMode() const override { return mode; }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return subject->eraseToAnyPublisher(); }
};

class ReaderShellTestLightLevel : public LightLevelControlling {
public:
    bool isLowLight() const override { return false; }
    OsPublisher<bool> isLowLightPublisher() const override { return OsPublisher<bool>().prepend(false); }
};

class ReaderShellTestAnalytics : public ReadingAnalyticsEventSubmitting {
public:
    std::vector<ReadingAnalyticsEvent> events;
    void submit(ReadingAnalyticsEvent const& event) override { events.push_back(event); }
    void setInitial(std::optional<std::string>, BookThemeEntity const*, std::optional<std::string>, std::optional<double>) override { }
};

inline OsTraitCollection readerShellTraits(OsUserInterfaceSizeClass horizontal, OsUserInterfaceSizeClass vertical,
    OsUserInterfaceStyle style = OsUserInterfaceStyle::Light)
{
    OsTraitCollection traits;
    traits.horizontalSizeClass = horizontal;
    traits.verticalSizeClass = vertical;
    traits.userInterfaceStyle = style;
    return traits;
}
