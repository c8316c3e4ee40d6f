#include "OsButton.h"

std::shared_ptr<OsButton> OsButton::create(std::string title, OsRect frame)
{
    std::shared_ptr<OsButton> button(new OsButton(frame));
    button->m_title = std::move(title);
    return button;
}

OsButton::OsButton(OsRect frame)
    : OsControl(frame)
{
    // Touch up inside runs the button's actions, as a tap would.
    addActionForControlEvents([](OsControl& control, OsEvent const*) { static_cast<OsButton&>(control).runActions(); }, OsControlEventTouchUpInside);
}

void OsButton::runActions()
{
    auto keepAlive = sharedAs<OsButton>();
    auto actions = m_actions;
    for (auto& action : actions)
        action(*this);
    OsView::accessibilityActivate();
}

void OsButton::addAction(std::function<void(OsButton&)> action)
{
    if (action)
        m_actions.push_back(std::move(action));
}

bool OsButton::sendActions()
{
    return sendActionsForControlEvents(OsControlEventTouchUpInside | OsControlEventPrimaryActionTriggered);
}

bool OsButton::accessibilityActivate()
{
    return sendActions();
}

std::string OsButton::accessibilityLabel() const
{
    std::string label = OsView::accessibilityLabel();
    return label.empty() ? m_title : label;
}

OsSize OsButton::sizeThatFits(OsSize) const
{
    size_t characters = 0;
    for (unsigned char c : m_title) {
        if ((c & 0xC0) != 0x80)
            ++characters;
    }
    return { double(characters) * 8 + 24, 44 };
}

void OsButton::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (!m_title.empty() && m_title != accessibilityLabel())
        out += " title=" + dumpQuoted(m_title);
    if (!isEnabled())
        out += " disabled";
}
