#include "BookReaderStateManager.h"

#include "ActionMenuStateProviding.h"
#include "BookLayoutModeManaging.h"
#include "BookThemeEntity.h"
#include "ChromeStateController.h"
#include "DebugOptions.h"
#include "OsAccessibilitySettings.h"
#include "OsApplication.h"
#include "OsDeclView.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsOperationQueue.h"
#include "OsPublisherScheduler.h"
#include "OsUserDefaults.h"
#include "OsWindow.h"
#include "OsWindowScene.h"
#include "ReadingSettingsProviding.h"

#include <cmath>

namespace BookReaderStateManagerDetail {
OsLog const& stateLog()
{
    static OsLog const log("com.kestrane.Folira", "Folira/BookReaderStateManager");
    return log;
}

OsInterfaceOrientation keyWindowInterfaceOrientation()
{
    auto window = OsWindow::keyWindow();
    auto scene = window ? window->windowScene() : nullptr;
    return scene ? scene->interfaceOrientation() : OsInterfaceOrientation::Unknown;
}
}

std::shared_ptr<BookOrientationTracker> BookOrientationTracker::create()
{
    std::shared_ptr<BookOrientationTracker> tracker(new BookOrientationTracker);
    tracker->m_interfaceSource = BookReaderStateManagerDetail::keyWindowInterfaceOrientation;
    tracker->m_deviceSource = [] { return OsDevice::profile().orientation; };
    tracker->m_currentInterfaceOrientation = tracker->m_interfaceSource();
    tracker->m_interfaceSubject->send(tracker->m_currentInterfaceOrientation);
    auto center = OsNotificationCenter::defaultCenter();
    std::weak_ptr<BookOrientationTracker> weak = tracker;
    tracker->m_observer = OsScopedNotificationObserver(center,
        center->addObserverForName(OsDeviceOrientationDidChangeNotification, nullptr, nullptr, [weak](OsNotification const&) {
            if (auto self = weak.lock()) {
                self->updateInterfaceOrientation();
                self->updateDeviceOrientation();
            }
        }));
    return tracker;
}

void BookOrientationTracker::setOrientationSources(std::function<OsInterfaceOrientation()> interface, std::function<OsDeviceOrientation()> device)
{
    m_interfaceSource = std::move(interface);
    m_deviceSource = std::move(device);
}

void BookOrientationTracker::updateInterfaceOrientation()
{
    auto orientation = m_interfaceSource ? m_interfaceSource() : OsInterfaceOrientation::Unknown;
    if (orientation == OsInterfaceOrientation::Unknown || orientation == m_currentInterfaceOrientation)
        return;
    m_previousInterfaceOrientation = m_currentInterfaceOrientation;
    m_currentInterfaceOrientation = orientation;
    m_interfaceSubject->send(orientation);
}

void BookOrientationTracker::updateDeviceOrientation()
{
    auto orientation = m_deviceSource ? m_deviceSource() : OsDeviceOrientation::Unknown;
    auto raw = int64_t(orientation);
    if (orientation == m_currentDeviceOrientation || raw == 0 || raw == 5 || raw == 6)
        return;
    m_previousDeviceOrientation = m_currentDeviceOrientation;
    m_currentDeviceOrientation = orientation;
    m_deviceSubject->send(orientation);
}

void BookOrientationTracker::resetInterfaceOrientation()
{
    auto interfaceRaw = int64_t(m_currentInterfaceOrientation);
    if (interfaceRaw < 1 || interfaceRaw > 4)
        interfaceRaw = 0;
    if (interfaceRaw != int64_t(m_currentDeviceOrientation))
        updateInterfaceOrientation();
}

std::shared_ptr<BookReaderStateManager> BookReaderStateManager::create(std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider,
    std::shared_ptr<BookLayoutModeProviding> layoutModeProvider, std::shared_ptr<ChromeStateController> chromeStateController)
{
    std::shared_ptr<BookReaderStateManager> manager(new BookReaderStateManager);
    manager->m_isOrientationLockedSubject = OsPassthroughSubject<bool>::create();
    manager->m_bookOrientationTracker = BookOrientationTracker::create();
    OsUserDefaults::standardUserDefaults()->registerDefaults(OsDictionary {
        { isOrientationLockedKey, OsValue(false) },
        { lockedOrientationKey, OsValue(int64_t(0)) },
        { userDidFirstSwipeToCloseKey, OsValue(false) },
    });
    manager->m_readingSettingsProvider = std::move(readingSettingsProvider);
    manager->m_layoutModeProvider = std::move(layoutModeProvider);
    manager->m_chromeStateController = chromeStateController;
    manager->loadOrientationState();
    manager->subscribe();
    return manager;
}

BookReaderStateManager::~BookReaderStateManager() = default;

void BookReaderStateManager::loadOrientationState()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    setIsOrientationLocked(defaults->boolForKey(isOrientationLockedKey));
    auto stored = defaults->integerForKey(lockedOrientationKey);
    m_lockedOrientation = stored >= INT32_MIN && stored <= INT32_MAX ? OsInterfaceOrientation(stored) : OsInterfaceOrientation::Unknown;
}

void BookReaderStateManager::subscribe()
{
    OsPublisherScheduler main(OsDispatchQueue::main());
    std::weak_ptr<BookReaderStateManager> weakSelf = weak_from_this();
    auto notifier = [weakSelf](auto const&) {
        if (auto self = weakSelf.lock())
            self->notify();
    };
    if (m_readingSettingsProvider)
        m_cancellables.push_back(m_readingSettingsProvider->currentThemePublisher().receiveOn(main).sink(notifier));
    if (m_layoutModeProvider)
        m_cancellables.push_back(m_layoutModeProvider->layoutModePublisher().receiveOn(main).sink(notifier));
    if (auto chrome = m_chromeStateController.lock()) {
        m_cancellables.push_back(chrome->hiddenPublisher().receiveOn(main).sink([weakSelf](bool const&) {
            auto self = weakSelf.lock();
            if (self && DebugOptions::tapTogglesChrome())
                self->notify();
        }));
    }
    // The setting may change on any thread; the container reads the status
    // bar on the main thread, so the notice goes there.
    auto observation = OsUserDefaults::standardUserDefaults()->addObserver(readerShowStatusBarKey, true,
        [weakSelf](std::string const&, OsValue const&, OsValue const&) {
            OsDispatchQueue::main()->async([weakSelf] {
                if (auto self = weakSelf.lock())
                    self->notify();
            });
        });
    m_cancellables.push_back(OsAnyCancellable([observation] { OsUserDefaults::standardUserDefaults()->removeObserver(observation); }));
    auto center = OsNotificationCenter::defaultCenter();
    m_observers.emplace_back(center,
        center->addObserverForName(OsApplicationWillEnterForegroundNotification, nullptr, OsOperationQueue::mainQueue(),
            [weakSelf](OsNotification const&) {
                if (auto self = weakSelf.lock()) {
                    self->notify();
                    self->checkAccessibilityChrome();
                }
            }));
}

void BookReaderStateManager::notify() const
{
    if (auto handler = m_statusBarStateChangeHandler.lock())
        handler->statusBarStateDidChange();
}

void BookReaderStateManager::checkAccessibilityChrome()
{
    auto chrome = m_chromeStateController.lock();
    if (!chrome) {
        BookReaderStateManagerDetail::stateLog().error("Cannot check if AX needs chromeState, missing controller");
        return;
    }
    bool needsChrome = ChromeStateController::axNeedsChrome();
    if (needsChrome && chrome->hidden())
        chrome->show();
    else if (!needsChrome && !chrome->hidden())
        chrome->hideAfterDelay();
}

bool BookReaderStateManager::statusBarHidden() const
{
    if (OsUserDefaults::standardUserDefaults()->boolForKey(readerShowStatusBarKey))
        return false;
    auto menu = m_actionMenuStateProvider.lock();
    if (!menu)
        return false;
    if (menu->isModalPresentationOpen() || menu->isHalfSheetPresentationOpen())
        return false;
    auto chrome = m_chromeStateController.lock();
    return chrome && chrome->hidden() && menu->closed();
}

StatusBarStyle BookReaderStateManager::statusBarStyle() const
{
    auto menu = m_actionMenuStateProvider.lock();
    if (menu && (OsDevice::isPhone() || isSplitOrSlideOver()) && menu->isModalPresentationOpen())
        return StatusBarStyle::lightContent;
    bool dark = m_readingSettingsProvider && m_readingSettingsProvider->currentTheme().hasDarkBackground;
    return dark ? StatusBarStyle::lightContent : StatusBarStyle::darkContent;
}

bool BookReaderStateManager::isSplitOrSlideOver()
{
    auto window = OsWindow::keyWindow();
    if (!window)
        return false;
    return std::abs(window->frame().size.width - OsDevice::screenBounds().size.width) >= 0.01;
}

void BookReaderStateManager::setStatusBarStateChangehandler(std::weak_ptr<StatusBarStateChangeHandling> handler)
{
    m_statusBarStateChangeHandler = std::move(handler);
}

void BookReaderStateManager::setIsOrientationLocked(bool value)
{
    m_isOrientationLocked = value;
    m_isOrientationLockedSubject->send(value);
}

void BookReaderStateManager::closeActionMenu()
{
    auto menu = m_actionMenuStateProvider.lock();
    if (!menu)
        return;
    if (OsAccessibilitySettings::isReduceMotionEnabled())
        menu->setClosed(true);
    else
        OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { menu->setClosed(true); });
}

void BookReaderStateManager::storeOrientationState()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setBool(m_isOrientationLocked, isOrientationLockedKey);
    defaults->setInteger(int64_t(m_lockedOrientation), lockedOrientationKey);
}

void BookReaderStateManager::lockOrientationToPortrait()
{
    closeActionMenu();
    m_lockedOrientation = OsInterfaceOrientation::Portrait;
    setIsOrientationLocked(true);
    storeOrientationState();
}

void BookReaderStateManager::unlockOrientation()
{
    closeActionMenu();
    setIsOrientationLocked(false);
    m_lockedOrientation = OsInterfaceOrientation::Unknown;
    storeOrientationState();
}

void BookReaderStateManager::setActionMenuStateProvider(std::weak_ptr<ActionMenuStateProviding> provider)
{
    m_actionMenuStateProvider = provider;
    notify();
    auto menu = provider.lock();
    if (!menu)
        return;
    OsPublisherScheduler main(OsDispatchQueue::main());
    std::weak_ptr<BookReaderStateManager> weakSelf = weak_from_this();
    m_cancellables.push_back(menu->closedPublisher().receiveOn(main).sink([weakSelf](bool const& closed) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->notify();
        if (auto chrome = self->m_chromeStateController.lock()) {
            if (closed)
                chrome->hideAfterDelay();
            else
                chrome->show();
        }
    }));
    m_cancellables.push_back(menu->scrubberStatePublisher().receiveOn(main).sink([weakSelf](ScrubberState const&) {
        if (auto self = weakSelf.lock())
            self->notify();
    }));
    m_cancellables.push_back(menu->isModalPresentationOpenPublisher().receiveOn(main).sink([weakSelf](bool const&) {
        if (auto self = weakSelf.lock())
            self->notify();
    }));
}

void BookReaderStateManager::willOpenHalfSheetPresentation()
{
    if (auto menu = m_actionMenuStateProvider.lock())
        menu->setIsHalfSheetPresentationOpen(true);
}

void BookReaderStateManager::willOpenModalPresentation()
{
    if (auto menu = m_actionMenuStateProvider.lock())
        menu->setIsModalPresentationOpen(true);
}

void BookReaderStateManager::userDidInteractWithActionMenuItem()
{
    if (auto menu = m_actionMenuStateProvider.lock())
        menu->setUserDidInteractWithActionMenuItem(true);
}

void BookReaderStateManager::closeMenu()
{
    if (auto menu = m_actionMenuStateProvider.lock())
        menu->setClosed(true);
}
