#include "EndOfBookExperienceController.h"

#include "BookEntity.h"
#include "BookProviding.h"
#include "CurrentLocationProvider.h"
#include "EndOfBookAugmentedExperience.h"
#include "HXCFI.h"
#include "OsDispatch.h"
#include "PLBookInfo.h"

namespace {
constexpr char const* typeName = "EndOfBookExperienceController";
}

std::shared_ptr<EndOfBookExperienceController> EndOfBookExperienceController::create(std::weak_ptr<OsViewController> presentationViewController,
    std::weak_ptr<HXBookPositionEmitting> positionEmitting, std::shared_ptr<BookProviding> const& bookProvider,
    std::shared_ptr<PLBookInfo> const& bookInfo, std::shared_ptr<CurrentLocationProvider> const& locationProvider,
    OsPublisher<bool> menuClosedPublisher, OsPublisher<bool> readingSettingsOpenPublisher, OsPublisher<bool> sheetOpenPublisher)
{
    auto controller = std::shared_ptr<EndOfBookExperienceController>(new EndOfBookExperienceController);
    controller->m_experienceManager = HXAugmentedExperienceManager::create();
    controller->m_positionEmitting = std::move(positionEmitting);
    controller->m_locationProvider = locationProvider;
    controller->m_experienceManager->setPresentationViewController(std::move(presentationViewController));

    if (bookInfo) {
        auto storeID = bookInfo->valueForKey("storeId");
        controller->m_experienceManager->setStoreID(storeID.isString() ? std::optional(storeID.stringValue()) : std::nullopt);
        auto entity = bookProvider ? bookProvider->bookEntity() : nullptr;
        auto direction = entity ? entity->pageProgressionDirection() : PageProgressDirection::leftToRight;
        controller->m_isRTL = direction == PageProgressDirection::rightToLeft;
        controller->m_experienceManager->addExperience(makeEndOfBookAugmentedExperience(EndOfBookRecordFields::fromBookInfo(*bookInfo), direction));
        if (auto emitter = controller->m_positionEmitting.lock())
            emitter->setBookPositionProcessor(controller->m_experienceManager);
    }

    std::weak_ptr<EndOfBookExperienceController> weak = controller;
    auto& bag = controller->m_cancellables;
    if (locationProvider) {
        bag.push_back(locationProvider->currentVisibleCFIRangePublisher().sink([weak](CFIRange const& range) {
            if (auto self = weak.lock()) {
                self->emitSectionChanged(range);
                self->m_afterEndMilestoneReached = false;
            }
        }));
    }
    bag.push_back(menuClosedPublisher.dropFirst().sink([weak](bool closed) {
        if (auto self = weak.lock())
            self->menuClosedChanged(closed);
    }));
    auto sheetRule = [weak](bool open) {
        if (auto self = weak.lock())
            self->sheetOpenChanged(open);
    };
    bag.push_back(readingSettingsOpenPublisher.dropFirst().sink(sheetRule));
    bag.push_back(sheetOpenPublisher.dropFirst().sink(sheetRule));
    if (locationProvider) {
        bag.push_back(locationProvider->lastPageShowingPublisher().sink([weak](OsVoid) {
            if (auto self = weak.lock())
                self->lastPageShowing();
        }));
        bag.push_back(locationProvider->attemptedNavigationPastEndPublisher().sink([weak](OsVoid) {
            if (auto self = weak.lock())
                self->attemptedNavigationPastEnd();
        }));
        bag.push_back(locationProvider->navigateToNextPagePublisher().sink([weak](OsVoid) {
            if (auto self = weak.lock()) {
                self->m_log.notice("{} milestone MoveToNextPage", OsPrivate(std::string(typeName)));
                self->emitMilestone(MoveToNextPage);
            }
        }));
    }
    return controller;
}

void EndOfBookExperienceController::menuClosedChanged(bool closed)
{
    if (closed && m_isMenuOpen) {
        // Section changes stay held back until the menu has been shut a while.
        OsDispatchQueue::main()->after(OsSeconds(resetDelay), [weak = weakAs<EndOfBookExperienceController>()] {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_isMenuOpen = false;
            if (auto provider = self->m_locationProvider.lock())
                self->emitSectionChanged(provider->currentVisibleCFIRange());
        });
    } else if (!closed && !m_isMenuOpen) {
        m_isMenuOpen = true;
        emitMilestone(OverlayOpened);
    }
}

void EndOfBookExperienceController::sheetOpenChanged(bool open)
{
    if (m_isMenuOpen || m_isSheetOpen || !open) {
        m_isSheetOpen = false;
        return;
    }
    emitMilestone(OverlayOpened);
    m_isSheetOpen = true;
}

void EndOfBookExperienceController::lastPageShowing()
{
    if (m_afterEndMilestoneReached)
        return;
    m_log.notice("{} milestone BookEnd", OsPrivate(std::string(typeName)));
    emitMilestone(BookEnd);
    OsDispatchQueue::main()->after(OsSeconds(resetDelay), [weak = weakAs<EndOfBookExperienceController>()] {
        if (auto self = weak.lock())
            self->m_afterEndMilestoneReached = false;
    });
}

void EndOfBookExperienceController::attemptedNavigationPastEnd()
{
    if (m_afterEndMilestoneReached)
        return;
    m_log.notice("{} milestone BookAfterEnd", OsPrivate(std::string(typeName)));
    emitMilestone(BookAfterEnd);
    m_afterEndMilestoneReached = true;
}

void EndOfBookExperienceController::recordBookClosing()
{
    m_log.notice("{} milestone BookClosing", OsPrivate(std::string(typeName)));
    emitMilestone(BookClosing);
}

void EndOfBookExperienceController::emitMilestone(int64_t milestone)
{
    auto emitter = m_positionEmitting.lock();
    if (!emitter) {
        m_log.error("{} did not have `positionEmitting`! Unable to notify of milestone being reached", OsPrivate(std::string(typeName)));
        return;
    }
    if (auto processor = emitter->bookPositionProcessor())
        processor->emitterBookMilestoneReached(*emitter, milestone);
}

void EndOfBookExperienceController::emitSectionChanged(CFIRange const& range)
{
    auto emitter = m_positionEmitting.lock();
    if (!emitter) {
        m_log.error("{} did not have `positionEmitting`! Unable to notify of section change", OsPrivate(std::string(typeName)));
        return;
    }
    if (range.start.empty() || range.end.empty()) {
        m_log.error("{} emitSectionChanged failed because cfi range was empty {}", OsPrivate(std::string(typeName)), OsPrivate(range.description()));
        return;
    }
    if (m_isMenuOpen || m_isSheetOpen)
        return;
    m_log.notice("{} section changed {}", OsPrivate(std::string(typeName)), OsPrivate(range.description()));
    auto start = HXCFI::cfiWithString(range.start);
    auto end = HXCFI::cfiWithString(range.end);
    if (!start || !end) {
        auto const& error = !start ? start.error() : end.error();
        m_log.error("{} error emitting section change: {}", OsPrivate(std::string(typeName)), OsPrivate(error.description()));
        return;
    }
    auto startPosition = HXEPubBookPosition::positionWithCFI(*start);
    auto endPosition = HXEPubBookPosition::positionWithCFI(*end);
    auto section = m_isRTL ? HXBookSection::bookSectionWithStartPosition(endPosition, startPosition)
                           : HXBookSection::bookSectionWithStartPosition(startPosition, endPosition);
    if (auto processor = emitter->bookPositionProcessor())
        processor->emitterBookSectionChanged(*emitter, *section);
}
