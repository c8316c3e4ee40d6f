#pragma once

#include "OsClock.h"
#include "OsGeometry.h"
#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OsGestureRecognizer;
class OsView;
class OsWindow;

// Input as the toolkit delivers it. A driver (the GTK window, the
// command-line host, a test) builds events and hands them to
// OsWindow::sendEvent; see OsEventDriver for a ready-made one.

enum class OsTouchPhase : int64_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };
// Direct is a finger on the screen, Pointer a mouse or trackpad, Stylus a pen.
enum class OsTouchType : int64_t { Direct = 0, Indirect = 1, Stylus = 2, Pointer = 3 };

// One finger (or pointer, or pen) from touch-down to lift-off: the same
// object is delivered in every phase, so responders may keep it as a key.
class OsTouch : public OsObject {
public:
    static std::shared_ptr<OsTouch> create(OsTouchType type, OsPoint locationInWindow, std::shared_ptr<OsWindow> const& window, OsTimePoint timestamp = OsClock::now(), int64_t tapCount = 1);

    OsTouchPhase phase() const { return m_phase; }
    OsTouchType type() const { return m_type; }
    int64_t tapCount() const { return m_tapCount; }
    // Seconds on the clock's monotonic scale.
    double timestamp() const { return OsToSeconds(m_timestamp.time_since_epoch()); }
    OsTimePoint timePoint() const { return m_timestamp; }
    std::shared_ptr<OsWindow> window() const { return m_window.lock(); }
    // The view the touch began in (the hit-tested view); it keeps the touch
    // until it ends, wherever the touch moves.
    std::shared_ptr<OsView> view() const { return m_view.lock(); }
    // The location in a view's coordinates; null means the window's.
    OsPoint locationInView(OsView const* view) const;
    OsPoint previousLocationInView(OsView const* view) const;
    OsPoint locationInWindow() const { return m_location; }
    // Gesture recognisers the touch is delivered to, in the order they get it.
    std::vector<std::shared_ptr<OsGestureRecognizer>> gestureRecognizers() const;

    // Drivers move a touch from phase to phase; the previous location follows.
    void update(OsTouchPhase, OsPoint locationInWindow, OsTimePoint timestamp = OsClock::now());
    void setTapCount(int64_t count) { m_tapCount = count; }
    // Whether the touch ever strayed further than a tap allows (10 points)
    // from where it began.
    bool hasMovedBeyondTapDistance() const { return m_movedBeyondTap; }
    static constexpr double tapDistance = 10;

private:
    friend class OsWindow;
    friend class OsGestureRecognizer;
    OsTouch() = default;

    OsTouchPhase m_phase { OsTouchPhase::Began };
    OsTouchType m_type { OsTouchType::Direct };
    int64_t m_tapCount { 1 };
    OsTimePoint m_timestamp {};
    OsPoint m_location;
    OsPoint m_previousLocation;
    OsPoint m_startLocation;
    bool m_movedBeyondTap { false };
    std::weak_ptr<OsWindow> m_window;
    std::weak_ptr<OsView> m_view;
    std::vector<std::weak_ptr<OsGestureRecognizer>> m_recognizers;
    bool m_deliveredToView { false };
    bool m_cancelledForView { false };
};

// Modifier flags of a key press; the raw values are the platform's.
using OsKeyModifierFlags = int64_t;
inline constexpr OsKeyModifierFlags OsKeyModifierNone = 0;
inline constexpr OsKeyModifierFlags OsKeyModifierAlphaShift = 1 << 16;
inline constexpr OsKeyModifierFlags OsKeyModifierShift = 1 << 17;
inline constexpr OsKeyModifierFlags OsKeyModifierControl = 1 << 18;
inline constexpr OsKeyModifierFlags OsKeyModifierAlternate = 1 << 19;
inline constexpr OsKeyModifierFlags OsKeyModifierCommand = 1 << 20;
inline constexpr OsKeyModifierFlags OsKeyModifierNumericPad = 1 << 21;
// The flags that take part in matching a key command (caps lock and the
// numeric pad do not).
inline constexpr OsKeyModifierFlags OsKeyModifierMatchMask = OsKeyModifierShift | OsKeyModifierControl | OsKeyModifierAlternate | OsKeyModifierCommand;

// The inputs of keys that type no character. Key commands name these as
// their input; drivers put them in OsKey::characters.
inline constexpr char const* OsKeyInputEscape = "\x1b";
inline constexpr char const* OsKeyInputUpArrow = "\xef\x9c\x80";    // U+F700
inline constexpr char const* OsKeyInputDownArrow = "\xef\x9c\x81";  // U+F701
inline constexpr char const* OsKeyInputLeftArrow = "\xef\x9c\x82";  // U+F702
inline constexpr char const* OsKeyInputRightArrow = "\xef\x9c\x83"; // U+F703
inline constexpr char const* OsKeyInputPageUp = "\xef\x9c\xac";     // U+F72C
inline constexpr char const* OsKeyInputPageDown = "\xef\x9c\xad";   // U+F72D
inline constexpr char const* OsKeyInputHome = "\xef\x9c\xa9";       // U+F729
inline constexpr char const* OsKeyInputEnd = "\xef\x9c\xab";        // U+F72B
inline constexpr char const* OsKeyInputDelete = "\x7f";

// Keyboard usage codes of the keys the toolkit and the Parts name.
enum class OsKeyboardUsage : int64_t {
    Unknown = 0,
    KeyA = 0x04, KeyZ = 0x1d,
    Key1 = 0x1e, Key0 = 0x27,
    Return = 0x28, Escape = 0x29, DeleteOrBackspace = 0x2a, Tab = 0x2b, Spacebar = 0x2c,
    Home = 0x4a, PageUp = 0x4b, DeleteForward = 0x4c, End = 0x4d, PageDown = 0x4e,
    RightArrow = 0x4f, LeftArrow = 0x50, DownArrow = 0x51, UpArrow = 0x52,
};

// A key as pressed: its code, what it types with and without the modifiers,
// and the modifiers held.
struct OsKey {
    OsKeyboardUsage keyCode { OsKeyboardUsage::Unknown };
    std::string characters;
    std::string charactersIgnoringModifiers;
    OsKeyModifierFlags modifierFlags { OsKeyModifierNone };
    bool operator==(OsKey const&) const = default;

    // The key for an input (a character, or one of the OsKeyInput values),
    // with its usage code where the toolkit knows it.
    static OsKey forInput(std::string const& input, OsKeyModifierFlags modifiers = OsKeyModifierNone);
};

enum class OsPressPhase : int64_t { Began = 0, Changed = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

// One physical press of a key (or a remote's button) from down to up.
class OsPress : public OsObject {
public:
    static std::shared_ptr<OsPress> create(OsKey key, OsTimePoint timestamp = OsClock::now());
    OsPressPhase phase() const { return m_phase; }
    OsKey const& key() const { return m_key; }
    double timestamp() const { return OsToSeconds(m_timestamp.time_since_epoch()); }
    void update(OsPressPhase phase, OsTimePoint timestamp = OsClock::now())
    {
        m_phase = phase;
        m_timestamp = timestamp;
    }

private:
    OsPress() = default;
    OsPressPhase m_phase { OsPressPhase::Began };
    OsKey m_key;
    OsTimePoint m_timestamp {};
};

enum class OsEventType : int64_t { Touches = 0, Motion = 1, RemoteControl = 2, Presses = 3, Scroll = 10, Hover = 11 };

// An event: the touches (or presses) that changed, at one instant. Hover
// events carry one pointer touch whose phase says entered (Began), moved or
// exited (Ended); scroll events carry the pointer touch and a delta.
class OsEvent : public OsObject {
public:
    static std::shared_ptr<OsEvent> touchesEvent(std::vector<std::shared_ptr<OsTouch>> touches, OsTimePoint timestamp = OsClock::now());
    static std::shared_ptr<OsEvent> pressesEvent(std::vector<std::shared_ptr<OsPress>> presses, OsTimePoint timestamp = OsClock::now());
    static std::shared_ptr<OsEvent> hoverEvent(std::shared_ptr<OsTouch> pointer, OsTimePoint timestamp = OsClock::now());
    static std::shared_ptr<OsEvent> scrollEvent(std::shared_ptr<OsTouch> pointer, OsPoint delta, OsTimePoint timestamp = OsClock::now());

    OsEventType type() const { return m_type; }
    double timestamp() const { return OsToSeconds(m_timestamp.time_since_epoch()); }
    std::vector<std::shared_ptr<OsTouch>> const& allTouches() const { return m_touches; }
    // The touches of the event that belong to a view (began in it).
    std::vector<std::shared_ptr<OsTouch>> touchesForView(OsView const*) const;
    std::vector<std::shared_ptr<OsPress>> const& allPresses() const { return m_presses; }
    OsPoint scrollDelta() const { return m_scrollDelta; }
    // Modifier flags held during the event (presses: of the key).
    OsKeyModifierFlags modifierFlags() const { return m_modifierFlags; }
    void setModifierFlags(OsKeyModifierFlags flags) { m_modifierFlags = flags; }

private:
    OsEvent() = default;
    OsEventType m_type { OsEventType::Touches };
    OsTimePoint m_timestamp {};
    std::vector<std::shared_ptr<OsTouch>> m_touches;
    std::vector<std::shared_ptr<OsPress>> m_presses;
    OsPoint m_scrollDelta;
    OsKeyModifierFlags m_modifierFlags { OsKeyModifierNone };
};

using OsTouchSet = std::vector<std::shared_ptr<OsTouch>>;
using OsPressSet = std::vector<std::shared_ptr<OsPress>>;
