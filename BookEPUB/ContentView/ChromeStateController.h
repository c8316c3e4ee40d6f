#pragma once

#include "OsCurrentValueSubject.h"
#include "OsNotificationCenter.h"
#include "OsPassthroughSubject.h"

#include <memory>
#include <optional>

// Shows and hides the reader chrome: hides it 5.5 s after it was shown,
// never while the user interacts, before the first document loaded, while
// spoken or switch navigation runs, or when test automation forces it
// visible. Main thread only.
class ChromeStateController : public std::enable_shared_from_this<ChromeStateController> {
public:
    struct Constants {
        static constexpr double ChromeDisplayTimeout = 5.5;
    };

    static std::shared_ptr<ChromeStateController> create();
    virtual ~ChromeStateController();

    bool hidden() const { return m_hidden->value(); }
    // Every write cancels a pending hide.
    void setHidden(bool);
    // The current value first, then every change.
    OsPublisher<bool> hiddenPublisher() const { return m_hidden->eraseToAnyPublisher(); }
    // Fires before `hidden` changes.
    OsPublisher<OsVoid> objectWillChange() const { return m_objectWillChange->eraseToAnyPublisher(); }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool);
    bool userInteracting() const { return m_userInteracting; }
    void setUserInteracting(bool);
    bool canChange() const { return m_enabled && !m_userInteracting; }
    bool automationForcedVisible();
    bool hasPendingHide() const { return m_hideWork && !*m_hideWork; }

    virtual void toggle();
    virtual void hideAfterDelay();
    virtual void keepShowing();
    virtual void show();
    virtual void hide();

    static bool axNeedsChrome();

protected:
    ChromeStateController();

private:
    void cancelHideWork();
    void setHiddenAnimated(bool);

    std::shared_ptr<OsCurrentValueSubject<bool>> m_hidden;
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_objectWillChange;
    // The pending hide: its flag turns true when cancelled.
    std::shared_ptr<bool> m_hideWork;
    std::optional<bool> m_automationForcedVisible;
    bool m_enabled { false };
    bool m_userInteracting { false };
    std::vector<OsNotificationObserverRef> m_observers;
};
