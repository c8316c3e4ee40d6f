#include "BookReaderLayoutController.h"

#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "BookLayoutModeManaging.h"
#include "LightLevelControlling.h"
#include "REBookReaderHostEnvironmentProviding.h"
#include "ReadingAnalyticsEventSubmitting.h"

#include <algorithm>

namespace BookReaderLayoutDetail {
constexpr double portraitStatusBarAllowance = 44;
constexpr double landscapeStatusBarAllowance = 24;
constexpr double compactHeightBottomInset = 24;
constexpr double regularBottomInset = 20;
constexpr double compactWidthBottomInsetWithSafeArea = 24;
constexpr double compactWidthBottomInset = 16;

bool isLandscape(OsRect const& rect)
{
    return rect.size.width > rect.size.height;
}

bool isNonZero(OsSize size)
{
    return size.width != 0 || size.height != 0;
}
}

std::shared_ptr<BookReaderLayoutController> BookReaderLayoutController::create(BookEntityType const& book,
    std::shared_ptr<BookReaderHostEnvironment> const& host, std::shared_ptr<BookLayoutModeProviding> layoutModeProvider,
    std::shared_ptr<LightLevelControlling> lightLevelController, std::shared_ptr<ReadingAnalyticsEventSubmitting> analyticsProvider)
{
    std::shared_ptr<BookReaderLayoutController> controller(new BookReaderLayoutController);
    controller->m_closeBookInteracting = false;
    controller->m_host = host;
    controller->m_shouldShowSampleHeader = book.sample();
    if (host) {
        controller->m_traitCollection = host->traitCollection();
        controller->m_safeAreaInsets = host->safeAreaInsets();
    }
    controller->m_actionButtonLayout = std::make_shared<ActionButtonLayout>();
    controller->m_lightLevelController = std::move(lightLevelController);
    controller->m_analyticsProvider = std::move(analyticsProvider);
    controller->m_layoutMode = layoutModeProvider ? layoutModeProvider->layoutMode() : BEBookLayoutMode::paged;
    controller->m_contentRectSubject = OsCurrentValueSubject<OsRect>::create(OsRect {});
    controller->m_safeAreaInsetsSubject = OsCurrentValueSubject<OsEdgeInsets>::create(controller->m_safeAreaInsets);
    controller->m_userInterfaceStyleSubject = OsCurrentValueSubject<BookContentUserInterfaceStyle>::create(controller->userInterfaceStyle());
    controller->m_applicationForegroundStateSubject
        = OsCurrentValueSubject<BookContentApplicationForegroundState>::create(BookContentApplicationForegroundState::unknown);
    controller->m_contentInsetsSubject = OsPassthroughSubject<OsEdgeInsets>::create();
    controller->m_layoutSizeSubject = OsPassthroughSubject<OsSize>::create();
    controller->m_layoutEnvironmentSubject = OsPassthroughSubject<BookContentLayoutEnvironment>::create();
    controller->m_sampleHeaderSize = OsCurrentValueSubject<OsSize>::create(OsSize {});
    controller->updateLayout(std::nullopt, std::nullopt);
    controller->subscribe(layoutModeProvider);
    return controller;
}

void BookReaderLayoutController::subscribe(std::shared_ptr<BookLayoutModeProviding> const& layoutModeProvider)
{
    std::weak_ptr<BookReaderLayoutController> weakSelf = sharedAs<BookReaderLayoutController>();
    m_cancellables.push_back(m_contentRectSubject->sink([weakSelf](OsRect const& rect) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_layoutSizeSubject->send(rect.size);
        self->m_currentRect = rect;
    }));
    if (auto host = m_host.lock()) {
        m_cancellables.push_back(host->framePublisher()
                .combineLatest(host->safeAreaInsetsPublisher(), host->traitCollectionPublisher())
                .sink([weakSelf](std::tuple<OsRect, OsEdgeInsets, OsTraitCollection> const& values) {
                    auto self = weakSelf.lock();
                    if (!self)
                        return;
                    self->setTraitCollection(std::get<2>(values));
                    self->updateLayout(std::get<0>(values), std::get<1>(values));
                }));
    }
    if (layoutModeProvider) {
        m_cancellables.push_back(layoutModeProvider->layoutModePublisher().sink([weakSelf](BEBookLayoutMode const& mode) {
            auto self = weakSelf.lock();
            if (!self || mode == self->m_layoutMode)
                return;
            if (mode == BEBookLayoutMode::reserved) {
                ContentLayoutLogger().error("Attempt to update from layoutMode:`{}` to layoutMode:`reserved`! We will not update layout",
                    OsPublic(std::string(descriptionOf(self->m_layoutMode))));
                return;
            }
            self->m_layoutMode = mode;
            self->updateLayout(std::nullopt, std::nullopt);
        }));
    }
}

double BookReaderLayoutController::defaultStatusBarHeight() const
{
    auto host = m_host.lock();
    return host ? host->defaultStatusBarHeight() : 0;
}

bool BookReaderLayoutController::isHostedForSnapshotting() const
{
    auto host = m_host.lock();
    return host && host->isHostedForSnapshotting();
}

double BookReaderLayoutController::infoBarTopInset() const
{
    if (isCompactHeight())
        return 16;
    if (isCompactWidth())
        return 0;
    return isScroll(m_layoutMode) ? 0 : 8;
}

double BookReaderLayoutController::infoBarBottomInset() const
{
    return isScroll(m_layoutMode) ? 0 : 12;
}

BookContentUserInterfaceStyle BookReaderLayoutController::userInterfaceStyle() const
{
    return isDark() ? BookContentUserInterfaceStyle::dark : BookContentUserInterfaceStyle::light;
}

OsPublisher<BookContentLayoutEnvironment> BookReaderLayoutController::layoutEnvironmentPublisher() const
{
    return m_layoutEnvironmentSubject->eraseToAnyPublisher();
}

bool BookReaderLayoutController::isLowLight() const
{
    return m_lightLevelController && m_lightLevelController->isLowLight();
}

OsPublisher<bool> BookReaderLayoutController::isLowLightPublisher() const
{
    if (!m_lightLevelController)
        return OsPublisher<bool>().prepend(false);
    return m_lightLevelController->isLowLightPublisher();
}

OsEdgeInsets BookReaderLayoutController::hostInsets() const
{
    using namespace BookReaderLayoutDetail;
    OsEdgeInsets insets;
    if (!isNonZero(sampleHeaderSize())) {
        insets.top = infoBarHeight() + infoBarTopInset() + infoBarBottomInset();
        ContentLayoutLogger().debug("InfoBar top inset {} bottom inset {}", infoBarTopInset(), infoBarBottomInset());
    }
    if (isCompactHeight()) {
        insets.bottom = compactHeightBottomInset;
    } else if (!isCompactWidth()) {
        insets.top += isPortrait() ? portraitStatusBarAllowance : landscapeStatusBarAllowance;
        insets.bottom = regularBottomInset;
    } else {
        insets.top += defaultStatusBarHeight();
        insets.bottom = m_safeAreaInsets.bottom > 0 ? compactWidthBottomInsetWithSafeArea : compactWidthBottomInset;
    }
    return insets;
}

bool BookReaderLayoutController::hasSampleHeaderBand() const
{
    return m_shouldShowSampleHeader && BookReaderLayoutDetail::isNonZero(sampleHeaderSize());
}

OsEdgeInsets BookReaderLayoutController::computedEdgeInsets() const
{
    using namespace BookReaderLayoutDetail;
    if (m_layoutMode != BEBookLayoutMode::verticalScroll)
        return hostInsets();
    OsEdgeInsets insets;
    if (hasSampleHeaderBand()) {
        if (isCompactHeight())
            insets.top = 0;
        else if (isCompactWidth())
            insets.top = defaultStatusBarHeight();
        else
            insets.top = isPortrait() ? portraitStatusBarAllowance : landscapeStatusBarAllowance;
    }
    return insets;
}

void BookReaderLayoutController::updateLayout(std::optional<OsRect> frame, std::optional<OsEdgeInsets> safeAreaInsets)
{
    auto host = m_host.lock();
    if (!host)
        return;
    m_currentRect = frame ? *frame : m_contentRect;
    if (BookReaderLayoutDetail::isLandscape(m_currentRect) != BookReaderLayoutDetail::isLandscape(m_contentRect) && m_analyticsProvider)
        m_analyticsProvider->submit(ReadingAnalyticsEvent { ReadingAnalyticsEvent::OrientationChanged {} });
    if (safeAreaInsets) {
        auto insets = *safeAreaInsets;
        if (insets.top == 0 && !isCompactHeight())
            insets.top = host->defaultStatusBarHeight();
        m_safeAreaInsets = insets;
    }
    OsEdgeInsets band;
    if (hasSampleHeaderBand())
        band.top = sampleHeaderSize().height;
    auto insets = computedEdgeInsets();
    auto layoutFrame = frame ? *frame : host->frame();
    auto inset = [](OsRect rect, OsEdgeInsets const& by) {
        // Insets larger than the frame leave an empty rectangle, never a
        // negative size the content would lay out into.
        return OsRect({ rect.origin.x + by.left, rect.origin.y + by.top },
            { std::max<OsFloat>(0, rect.size.width - by.left - by.right), std::max<OsFloat>(0, rect.size.height - by.top - by.bottom) });
    };
    auto rect = inset(inset(layoutFrame, insets), band);
    if (rect == m_contentRect && insets == m_contentInsets)
        return;
    setContentInsets(insets);
    setContentRect(rect);
}

void BookReaderLayoutController::setContentRect(OsRect rect)
{
    m_contentRect = rect;
    m_contentRectSubject->send(rect);
}

void BookReaderLayoutController::setContentInsets(OsEdgeInsets insets)
{
    m_contentInsets = insets;
    m_contentInsetsSubject->send(insets);
}

void BookReaderLayoutController::setTraitCollection(OsTraitCollection const& traits)
{
    m_traitCollection = traits;
    m_layoutEnvironmentSubject->send(BookContentLayoutEnvironment::from(traits));
    m_userInterfaceStyleSubject->send(userInterfaceStyle());
}

void BookReaderLayoutController::setSampleHeaderSize(OsSize size)
{
    m_sampleHeaderSize->send(size);
    updateLayout(std::nullopt, std::nullopt);
}

void BookReaderLayoutController::willEnterForeground()
{
    m_applicationForegroundStateSubject->send(BookContentApplicationForegroundState::foreground);
    if (auto host = m_host.lock())
        host->willEnterForeground();
}

void BookReaderLayoutController::didEnterBackground()
{
    m_applicationForegroundStateSubject->send(BookContentApplicationForegroundState::background);
    if (auto host = m_host.lock())
        host->didEnterBackground();
}
