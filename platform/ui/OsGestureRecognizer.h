#pragma once

#include "OsEvent.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OsGestureRecognizer;
class OsTimer;
class OsView;

enum class OsGestureRecognizerState : int64_t {
    Possible = 0,
    Began = 1,
    Changed = 2,
    Ended = 3, // also "recognised" for discrete gestures
    Cancelled = 4,
    Failed = 5,
};
inline constexpr OsGestureRecognizerState OsGestureRecognizerStateRecognized = OsGestureRecognizerState::Ended;

// The four decisions a delegate can take, and whether a touch reaches the
// recogniser at all. Empty answers mean "not implemented" (the default
// behaviour holds).
class OsGestureRecognizerDelegate {
public:
    virtual ~OsGestureRecognizerDelegate() = default;
    virtual std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer&) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldRequireFailureOfGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(OsGestureRecognizer&, OsGestureRecognizer& other) { return std::nullopt; }
    virtual std::optional<bool> gestureRecognizerShouldReceiveTouch(OsGestureRecognizer&, OsTouch&) { return std::nullopt; }
};

// Turns touches into a gesture, through the states Possible → Began →
// Changed … → Ended or Cancelled (continuous gestures), or Possible → Ended
// (discrete ones), or Possible → Failed. The window hands each touch to the
// recognisers of the view it began in and of that view's ancestors, before
// the view itself sees it. Rules kept by the window:
// - a recogniser that would begin asks its delegate (and its view's
//   gestureRecognizerShouldBegin); a no makes it fail;
// - one that requires another to fail waits while the other is possible,
//   proceeds when it fails, and fails when it recognises;
// - when one recognises, the others on its touches are cancelled or fail,
//   unless either delegate lets them recognise simultaneously;
// - cancelsTouchesInView (the default) sends touchesCancelled to the view.
// Actions run on every state change but Failed, each exactly once, also when
// the view leaves the window mid-gesture (then with Cancelled).
class OsGestureRecognizer : public OsObject {
public:
    using Action = std::function<void(OsGestureRecognizer&)>;
    static std::shared_ptr<OsGestureRecognizer> create(Action action = {});
    ~OsGestureRecognizer() override;

    OsGestureRecognizerState state() const { return m_state; }
    std::shared_ptr<OsView> view() const { return m_view.lock(); }
    bool isEnabled() const { return m_enabled; }
    // Turning a recogniser off mid-gesture cancels it.
    void setEnabled(bool);

    uint64_t addTarget(Action);
    void removeTarget(uint64_t token);

    std::shared_ptr<OsGestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsGestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool value) { m_cancelsTouchesInView = value; }
    bool delaysTouchesBegan() const { return m_delaysTouchesBegan; }
    void setDelaysTouchesBegan(bool value) { m_delaysTouchesBegan = value; }
    // Touch types the recogniser takes; empty takes all.
    std::vector<OsTouchType> const& allowedTouchTypes() const { return m_allowedTouchTypes; }
    void setAllowedTouchTypes(std::vector<OsTouchType> types) { m_allowedTouchTypes = std::move(types); }
    std::string const& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    // This recogniser waits for the other to fail before it recognises.
    void requireGestureRecognizerToFail(std::shared_ptr<OsGestureRecognizer> const&);

    // Where the gesture is: the centroid of its touches (for hover, the
    // pointer), in a view's coordinates (null: the window's).
    virtual OsPoint locationInView(OsView const*) const;
    int64_t numberOfTouches() const { return int64_t(m_touches.size()); }
    OsPoint locationOfTouchInView(int64_t index, OsView const*) const;
    std::vector<std::shared_ptr<OsTouch>> const& touches() const { return m_touches; }

    // Whether this recogniser, recognising, stops the other (and the other
    // way round). Subclasses narrow these; the defaults say yes.
    virtual bool canPreventGestureRecognizer(OsGestureRecognizer const&) const { return true; }
    virtual bool canBePreventedByGestureRecognizer(OsGestureRecognizer const&) const { return true; }

    // Subclass interface. Subclasses move the state with setState; the
    // window applies the rules above. reset runs after the gesture ends,
    // fails or is cancelled, once its touches are gone.
    virtual void touchesBegan(OsTouchSet const&, OsEvent const&);
    virtual void touchesMoved(OsTouchSet const&, OsEvent const&);
    virtual void touchesEnded(OsTouchSet const&, OsEvent const&);
    virtual void touchesCancelled(OsTouchSet const&, OsEvent const&);
    // Hover and scroll events, for recognisers that take them.
    virtual bool acceptsHoverEvents() const { return false; }
    virtual bool acceptsScrollEvents() const { return false; }
    virtual void hoverEvent(OsTouch&, OsEvent const&) { }
    virtual void scrollEvent(OsTouch&, OsEvent const&) { }
    virtual void reset();
    void setState(OsGestureRecognizerState);

    // The view attaches and detaches its recognisers.
    void attachToView(std::shared_ptr<OsView> const&);
    void detachFromView();
    // The window's side: deliver one event's touches to the recognisers on
    // them, then settle states.
    static void deliverTouchEvent(OsEvent const&, std::vector<std::shared_ptr<OsGestureRecognizer>> const& active);
    // The recognisers a touch starting in the view reaches, nearest first.
    static std::vector<std::shared_ptr<OsGestureRecognizer>> recognizersForTouchInView(OsView&, OsTouch&);

protected:
    OsGestureRecognizer() = default;
    // A timer owned by the recogniser; cancelled by reset.
    void startTimer(double seconds, std::function<void()> fired);
    void cancelTimer();
    bool hasAllTouchesEnded() const;
    void addTouches(OsTouchSet const&);
    void removeEndedTouches();

private:
    friend class OsWindow;
    bool shouldReceiveTouch(OsTouch&);
    bool mayBegin();
    bool allowsSimultaneous(OsGestureRecognizer& other);
    bool requiresFailureOf(OsGestureRecognizer& other);
    void transition(OsGestureRecognizerState);
    void fireActions();
    void settleAfterRecognition(std::vector<std::shared_ptr<OsGestureRecognizer>> const& peers);
    void resolveWaiters(std::vector<std::shared_ptr<OsGestureRecognizer>> const& peers);
    void finishIfDone();

    OsGestureRecognizerState m_state { OsGestureRecognizerState::Possible };
    // A state the subclass asked for while failure requirements still hold.
    std::optional<OsGestureRecognizerState> m_pending;
    std::weak_ptr<OsView> m_view;
    bool m_enabled { true };
    bool m_cancelsTouchesInView { true };
    bool m_delaysTouchesBegan { false };
    std::vector<OsTouchType> m_allowedTouchTypes;
    std::string m_name;
    std::weak_ptr<OsGestureRecognizerDelegate> m_delegate;
    std::vector<std::pair<uint64_t, Action>> m_actions;
    uint64_t m_nextToken { 1 };
    std::vector<std::weak_ptr<OsGestureRecognizer>> m_requiredToFail;
    std::vector<std::shared_ptr<OsTouch>> m_touches;
    std::shared_ptr<OsTimer> m_timer;
    OsPoint m_lastLocation;
    bool m_stateChangedThisRound { false };
    bool m_fireScheduled { false };
};
