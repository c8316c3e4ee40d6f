#pragma once

#include "OsAlertAction.h"
#include "OsViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsButton;

// Raw values are the platform's.
enum class OsAlertControllerStyle : int64_t { ActionSheet = 0, Alert = 1 };

// A modal alert or action sheet: a title, a message and buttons for its
// actions. Presented like any view controller (its presenter stays on the
// screen); choosing an enabled action dismisses the alert and then runs the
// action's handler, once. Its view shows the title and message as labels and
// one button per action, labelled with the action's title, in the order
// added.
class OsAlertController : public OsViewController {
public:
    static std::shared_ptr<OsAlertController> create(std::optional<std::string> title,
        std::optional<std::string> message, OsAlertControllerStyle preferredStyle);

    std::optional<std::string> const& message() const { return m_message; }
    void setMessage(std::optional<std::string> message) { m_message = std::move(message); }
    OsAlertControllerStyle preferredStyle() const { return m_preferredStyle; }

    // An alert has at most one cancel action; a second is refused (reported).
    void addAction(std::shared_ptr<OsAlertAction> const&);
    std::vector<std::shared_ptr<OsAlertAction>> const& actions() const { return m_actions; }
    std::shared_ptr<OsAlertAction> preferredAction() const { return m_preferredAction; }
    // Must be one of the actions; anything else is ignored.
    void setPreferredAction(std::shared_ptr<OsAlertAction> const&);

    // Chooses an action as a tap on its button would. False when the action
    // is not one of this alert's, is disabled, or an action was already
    // chosen.
    bool chooseAction(std::shared_ptr<OsAlertAction> const&);

    void loadView() override;
    void viewDidDisappear(bool animated) override;
    void appendDumpAttributes(std::string&) const override;
    // Whether the alert shows as a popover (an action sheet on a tablet,
    // where its cancel action is a tap outside).
    bool isShownInPopover() const;

protected:
    OsAlertController() = default;
    OsRect frameForPresentationInContainer(OsRect container) const override;
    std::shared_ptr<OsPresentationController> makePresentationController() override;

private:
    friend class OsAlertActionSheetPresentation;
    OsSize contentSize() const;
    // The actions in the order their buttons show: an action sheet's cancel
    // action last, apart from the others, and left out in a popover.
    std::vector<std::shared_ptr<OsAlertAction>> shownActions() const;
    std::shared_ptr<OsAlertAction> cancelAction() const;
    // A tap outside the sheet: the cancel action is chosen.
    void cancelFromOutside();

    std::optional<std::string> m_message;
    OsAlertControllerStyle m_preferredStyle { OsAlertControllerStyle::Alert };
    std::vector<std::shared_ptr<OsAlertAction>> m_actions;
    std::shared_ptr<OsAlertAction> m_preferredAction;
    bool m_actionChosen { false };
};
