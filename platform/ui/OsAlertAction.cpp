#include "OsAlertAction.h"

#include "OsButton.h"

std::shared_ptr<OsAlertAction> OsAlertAction::create(std::optional<std::string> title, OsAlertActionStyle style,
    Handler handler)
{
    std::shared_ptr<OsAlertAction> action(new OsAlertAction);
    action->m_title = std::move(title);
    action->m_style = style;
    action->m_handler = std::move(handler);
    return action;
}

void OsAlertAction::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (auto button = m_button.lock())
        button->setEnabled(enabled);
}
