#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// Raw values are the platform's.
enum class OsAlertActionStyle : int64_t { Default = 0, Cancel = 1, Destructive = 2 };

// One choice of an alert: a title, a style, and a handler that runs after the
// alert has been dismissed.
class OsButton;

class OsAlertAction : public OsObject {
public:
    using Handler = std::function<void(OsAlertAction&)>;

    static std::shared_ptr<OsAlertAction> create(std::optional<std::string> title, OsAlertActionStyle, Handler = {});

    std::optional<std::string> const& title() const { return m_title; }
    OsAlertActionStyle style() const { return m_style; }
    bool isEnabled() const { return m_enabled; }
    // Also enables or disables the action's button when the alert is shown.
    void setEnabled(bool enabled);
    Handler const& handler() const { return m_handler; }

private:
    friend class OsAlertController;
    OsAlertAction() = default;
    std::weak_ptr<OsButton> m_button;
    std::optional<std::string> m_title;
    OsAlertActionStyle m_style { OsAlertActionStyle::Default };
    bool m_enabled { true };
    Handler m_handler;
};
