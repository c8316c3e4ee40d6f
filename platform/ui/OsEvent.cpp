#include "OsEvent.h"

#include "OsView.h"
#include "OsWindow.h"

#include <cmath>

std::shared_ptr<OsTouch> OsTouch::create(OsTouchType type, OsPoint locationInWindow, std::shared_ptr<OsWindow> const& window, OsTimePoint timestamp, int64_t tapCount)
{
    auto touch = std::shared_ptr<OsTouch>(new OsTouch);
    touch->m_type = type;
    touch->m_location = locationInWindow;
    touch->m_previousLocation = locationInWindow;
    touch->m_startLocation = locationInWindow;
    touch->m_window = window;
    touch->m_timestamp = timestamp;
    touch->m_tapCount = tapCount;
    return touch;
}

OsPoint OsTouch::locationInView(OsView const* view) const
{
    if (!view)
        return m_location;
    return view->convertPointFromView(m_location, nullptr);
}

OsPoint OsTouch::previousLocationInView(OsView const* view) const
{
    if (!view)
        return m_previousLocation;
    return view->convertPointFromView(m_previousLocation, nullptr);
}

std::vector<std::shared_ptr<OsGestureRecognizer>> OsTouch::gestureRecognizers() const
{
    std::vector<std::shared_ptr<OsGestureRecognizer>> out;
    for (auto const& weak : m_recognizers)
        if (auto recognizer = weak.lock())
            out.push_back(recognizer);
    return out;
}

void OsTouch::update(OsTouchPhase phase, OsPoint locationInWindow, OsTimePoint timestamp)
{
    m_previousLocation = m_location;
    m_location = locationInWindow;
    m_phase = phase;
    m_timestamp = timestamp;
    if (std::hypot(m_location.x - m_startLocation.x, m_location.y - m_startLocation.y) > tapDistance)
        m_movedBeyondTap = true;
}

OsKey OsKey::forInput(std::string const& input, OsKeyModifierFlags modifiers)
{
    OsKey key;
    key.characters = input;
    key.charactersIgnoringModifiers = input;
    key.modifierFlags = modifiers;
    struct Named {
        char const* input;
        OsKeyboardUsage usage;
    };
    static Named const named[] = {
        { OsKeyInputEscape, OsKeyboardUsage::Escape },
        { OsKeyInputUpArrow, OsKeyboardUsage::UpArrow },
        { OsKeyInputDownArrow, OsKeyboardUsage::DownArrow },
        { OsKeyInputLeftArrow, OsKeyboardUsage::LeftArrow },
        { OsKeyInputRightArrow, OsKeyboardUsage::RightArrow },
        { OsKeyInputPageUp, OsKeyboardUsage::PageUp },
        { OsKeyInputPageDown, OsKeyboardUsage::PageDown },
        { OsKeyInputHome, OsKeyboardUsage::Home },
        { OsKeyInputEnd, OsKeyboardUsage::End },
        { OsKeyInputDelete, OsKeyboardUsage::DeleteOrBackspace },
        { " ", OsKeyboardUsage::Spacebar },
        { "\r", OsKeyboardUsage::Return },
        { "\t", OsKeyboardUsage::Tab },
    };
    for (auto const& entry : named) {
        if (input == entry.input) {
            key.keyCode = entry.usage;
            return key;
        }
    }
    if (input.size() == 1) {
        char c = input[0];
        if (c >= 'a' && c <= 'z')
            key.keyCode = OsKeyboardUsage(int64_t(OsKeyboardUsage::KeyA) + (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            key.keyCode = OsKeyboardUsage(int64_t(OsKeyboardUsage::KeyA) + (c - 'A'));
        else if (c >= '1' && c <= '9')
            key.keyCode = OsKeyboardUsage(int64_t(OsKeyboardUsage::Key1) + (c - '1'));
        else if (c == '0')
            key.keyCode = OsKeyboardUsage::Key0;
    }
    return key;
}

std::shared_ptr<OsPress> OsPress::create(OsKey key, OsTimePoint timestamp)
{
    auto press = std::shared_ptr<OsPress>(new OsPress);
    press->m_key = std::move(key);
    press->m_timestamp = timestamp;
    return press;
}

std::shared_ptr<OsEvent> OsEvent::touchesEvent(std::vector<std::shared_ptr<OsTouch>> touches, OsTimePoint timestamp)
{
    auto event = std::shared_ptr<OsEvent>(new OsEvent);
    event->m_type = OsEventType::Touches;
    event->m_touches = std::move(touches);
    event->m_timestamp = timestamp;
    return event;
}

std::shared_ptr<OsEvent> OsEvent::pressesEvent(std::vector<std::shared_ptr<OsPress>> presses, OsTimePoint timestamp)
{
    auto event = std::shared_ptr<OsEvent>(new OsEvent);
    event->m_type = OsEventType::Presses;
    if (!presses.empty())
        event->m_modifierFlags = presses.front()->key().modifierFlags;
    event->m_presses = std::move(presses);
    event->m_timestamp = timestamp;
    return event;
}

std::shared_ptr<OsEvent> OsEvent::hoverEvent(std::shared_ptr<OsTouch> pointer, OsTimePoint timestamp)
{
    auto event = touchesEvent({ std::move(pointer) }, timestamp);
    event->m_type = OsEventType::Hover;
    return event;
}

std::shared_ptr<OsEvent> OsEvent::scrollEvent(std::shared_ptr<OsTouch> pointer, OsPoint delta, OsTimePoint timestamp)
{
    auto event = touchesEvent({ std::move(pointer) }, timestamp);
    event->m_type = OsEventType::Scroll;
    event->m_scrollDelta = delta;
    return event;
}

std::vector<std::shared_ptr<OsTouch>> OsEvent::touchesForView(OsView const* view) const
{
    std::vector<std::shared_ptr<OsTouch>> out;
    for (auto const& touch : m_touches)
        if (touch->view().get() == view)
            out.push_back(touch);
    return out;
}
