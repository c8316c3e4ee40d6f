#pragma once

#include "EpubBookParserWrapper.h"
#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsDevice.h"
#include "OsPassthroughSubject.h"
#include "OsScopedNotificationObserver.h"
#include "OsTraitCollection.h"

#include <functional>
#include <memory>
#include <vector>

class ActionMenuStateProviding;
class BookLayoutModeProviding;
class ChromeStateController;
class ReadingSettingsProviding;

// The interface and device orientations, current and previous.
class BookOrientationTracker {
public:
    static std::shared_ptr<BookOrientationTracker> create();

    OsInterfaceOrientation previousInterfaceOrientation() const { return m_previousInterfaceOrientation; }
    OsInterfaceOrientation currentInterfaceOrientation() const { return m_currentInterfaceOrientation; }
    OsDeviceOrientation currentDeviceOrientation() const { return m_currentDeviceOrientation; }
    OsDeviceOrientation previousDeviceOrientation() const { return m_previousDeviceOrientation; }
    // The current value first, then each change.
    OsPublisher<OsInterfaceOrientation> currentInterfaceOrientationPublisher() const { return m_interfaceSubject->eraseToAnyPublisher(); }
    OsPublisher<OsDeviceOrientation> currentDeviceOrientationPublisher() const { return m_deviceSubject->eraseToAnyPublisher(); }

    // The key window's orientation, when it is known and new.
    void updateInterfaceOrientation();
    // The device's orientation, when it is new and not flat or unknown.
    void updateDeviceOrientation();
    void resetInterfaceOrientation();

    // Where the two updates read from (the key window's and the device's
    // orientation by default).
    void setOrientationSources(std::function<OsInterfaceOrientation()> interface, std::function<OsDeviceOrientation()> device);

private:
    BookOrientationTracker() = default;
    OsInterfaceOrientation m_previousInterfaceOrientation { OsInterfaceOrientation::Unknown };
    OsInterfaceOrientation m_currentInterfaceOrientation { OsInterfaceOrientation::Unknown };
    OsDeviceOrientation m_currentDeviceOrientation { OsDeviceOrientation::Unknown };
    OsDeviceOrientation m_previousDeviceOrientation { OsDeviceOrientation::Unknown };
    std::function<OsInterfaceOrientation()> m_interfaceSource;
    std::function<OsDeviceOrientation()> m_deviceSource;
    std::shared_ptr<OsCurrentValueSubject<OsInterfaceOrientation>> m_interfaceSubject { OsCurrentValueSubject<OsInterfaceOrientation>::create(OsInterfaceOrientation::Unknown) };
    std::shared_ptr<OsCurrentValueSubject<OsDeviceOrientation>> m_deviceSubject { OsCurrentValueSubject<OsDeviceOrientation>::create(OsDeviceOrientation::Unknown) };
    OsScopedNotificationObserver m_observer;
};

class StatusBarStateChangeHandling {
public:
    virtual ~StatusBarStateChangeHandling() = default;
    virtual void statusBarStateDidChange() = 0;
};

// The reader-wide state several parts of the shell agree on: whether the
// status bar shows and in which style, and the orientation lock, which is
// kept in the defaults for every book. Main thread, except that a change of
// the status-bar setting is handed to the main queue first.
class BookReaderStateManager : public std::enable_shared_from_this<BookReaderStateManager> {
public:
    static constexpr char const* readerShowStatusBarKey = "RDReaderShowStatusBar";
    static constexpr char const* isOrientationLockedKey = "RDIsOrientationLocked";
    static constexpr char const* lockedOrientationKey = "RDLockedOrientation";
    static constexpr char const* userDidFirstSwipeToCloseKey = "RDUserDidFirstSwipeToClose";

    static std::shared_ptr<BookReaderStateManager> create(std::shared_ptr<ReadingSettingsProviding> readingSettingsProvider,
        std::shared_ptr<BookLayoutModeProviding> layoutModeProvider, std::shared_ptr<ChromeStateController> chromeStateController);
    ~BookReaderStateManager();

    // OrientationLocking
    bool isOrientationLocked() const { return m_isOrientationLocked; }
    OsInterfaceOrientation lockedOrientation() const { return m_lockedOrientation; }
    OsPublisher<bool> isOrientationLockedPublisher() const { return m_isOrientationLockedSubject->eraseToAnyPublisher(); }
    std::shared_ptr<BookOrientationTracker> const& orientationTracker() const { return m_bookOrientationTracker; }
    void lockOrientationToPortrait();
    void unlockOrientation();

    // StatusBarStateProviding
    bool statusBarHidden() const;
    StatusBarStyle statusBarStyle() const;
    void setStatusBarStateChangehandler(std::weak_ptr<StatusBarStateChangeHandling>);

    void setActionMenuStateProvider(std::weak_ptr<ActionMenuStateProviding>);
    void loadOrientationState();

    void willOpenHalfSheetPresentation();
    void willOpenModalPresentation();
    void userDidInteractWithActionMenuItem();
    void closeMenu();

    // Whether the window does not fill the screen's width (split view or slide over).
    static bool isSplitOrSlideOver();

private:
    BookReaderStateManager() = default;
    void subscribe();
    void notify() const;
    void setIsOrientationLocked(bool);
    void closeActionMenu();
    void checkAccessibilityChrome();
    void storeOrientationState();

    std::weak_ptr<ChromeStateController> m_chromeStateController;
    bool m_isOrientationLocked { false };
    std::shared_ptr<OsPassthroughSubject<bool>> m_isOrientationLockedSubject;
    OsInterfaceOrientation m_lockedOrientation { OsInterfaceOrientation::Unknown };
    std::shared_ptr<BookOrientationTracker> m_bookOrientationTracker;
    std::weak_ptr<StatusBarStateChangeHandling> m_statusBarStateChangeHandler;
    std::weak_ptr<ActionMenuStateProviding> m_actionMenuStateProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    std::vector<OsScopedNotificationObserver> m_observers;
    std::shared_ptr<ReadingSettingsProviding> m_readingSettingsProvider;
    std::shared_ptr<BookLayoutModeProviding> m_layoutModeProvider;
};
