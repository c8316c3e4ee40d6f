#pragma once

#include "CFIRange.h"
#include "HXAugmentedExperience.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsPublisher.h"

#include <memory>
#include <vector>

class BookProviding;
class CurrentLocationProvider;
class OsViewController;
class PLBookInfo;

// Turns what happens in the reader into the milestones and section changes
// the end-of-book experience manager decides on: the last page, attempts to
// read past the end, page turns, visible-range changes and closing. Nothing
// is reported while the action menu or a sheet is up. Main thread only.
class EndOfBookExperienceController : public OsObject {
public:
    enum Milestone : int64_t {
        BookEnd = 2,
        BookAfterEnd = 3,
        OverlayOpened = 8,
        MoveToNextPage = 9,
        BookClosing = 10,
    };
    static constexpr double resetDelay = 2;

    // The book record, when there is one, gives the store identifier and the
    // end-of-book experience; without it the manager is not installed as the
    // emitter's processor.
    static std::shared_ptr<EndOfBookExperienceController> create(std::weak_ptr<OsViewController> presentationViewController,
        std::weak_ptr<HXBookPositionEmitting> positionEmitting, std::shared_ptr<BookProviding> const& bookProvider,
        std::shared_ptr<PLBookInfo> const& bookInfo, std::shared_ptr<CurrentLocationProvider> const& locationProvider,
        OsPublisher<bool> menuClosedPublisher, OsPublisher<bool> readingSettingsOpenPublisher, OsPublisher<bool> sheetOpenPublisher);

    void recordBookClosing();
    void emitSectionChanged(CFIRange const&);
    void emitMilestone(int64_t milestone);

    std::shared_ptr<HXAugmentedExperienceManager> const& experienceManager() const { return m_experienceManager; }
    bool isMenuOpen() const { return m_isMenuOpen; }
    bool isSheetOpen() const { return m_isSheetOpen; }
    bool afterEndMilestoneReached() const { return m_afterEndMilestoneReached; }
    bool isRTL() const { return m_isRTL; }
    std::string className() const override { return "EndOfBookExperienceController"; }

private:
    EndOfBookExperienceController() = default;
    void menuClosedChanged(bool closed);
    void sheetOpenChanged(bool open);
    void lastPageShowing();
    void attemptedNavigationPastEnd();

    std::shared_ptr<HXAugmentedExperienceManager> m_experienceManager;
    std::weak_ptr<HXBookPositionEmitting> m_positionEmitting;
    std::weak_ptr<CurrentLocationProvider> m_locationProvider;
    bool m_isMenuOpen { false };
    bool m_isSheetOpen { false };
    bool m_afterEndMilestoneReached { false };
    bool m_isRTL { false };
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira", "Folira/EndOfBookExperienceController" };
};
