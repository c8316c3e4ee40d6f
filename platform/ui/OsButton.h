#pragma once

#include "OsControl.h"

#include <functional>
#include <string>
#include <vector>

// A tappable view with a title. A touch that ends inside it (or
// accessibilityActivate) runs its actions in the order added, while the
// button is enabled.
class OsButton : public OsControl {
public:
    static std::shared_ptr<OsButton> create(std::string title = {}, OsRect frame = OsRectZero);

    std::string const& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    void addAction(std::function<void(OsButton&)>);
    // Runs the actions as a tap would; false when the button is disabled.
    bool sendActions();

    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityActivate() override;
    OsSize sizeThatFits(OsSize) const override;
    void appendDumpAttributes(std::string&) const override;

protected:
    explicit OsButton(OsRect frame);

private:
    void runActions();
    std::string m_title;
    std::vector<std::function<void(OsButton&)>> m_actions;
};
