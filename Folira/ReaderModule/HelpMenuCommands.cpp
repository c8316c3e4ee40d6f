#include "HelpMenuCommands.h"

#include "OsBundle.h"
#include "OsMenu.h"

namespace {
std::shared_ptr<OsMenuElement> helpCommand(std::string const& titleKey, std::string const& action)
{
    return OsCommand::create(OsBundle::mainBundle()->localizedString(titleKey, ""), {}, action);
}

std::shared_ptr<OsMenu> helpGroup(std::vector<std::shared_ptr<OsMenuElement>> commands)
{
    return OsMenu::create({}, {}, {}, OsMenuOptionsDisplayInline, std::move(commands));
}
}

void customizeHelpMenu(OsMenuBuilder& builder)
{
    builder.insertChildMenuAtEndOfMenuForIdentifier(helpGroup({ helpCommand("Report a Narration Issue", "folira_reportAudioIssue:") }), OsMenuHelp);
    builder.insertChildMenuAtEndOfMenuForIdentifier(helpGroup({ helpCommand("Keyboard Shortcuts", "folira_aboutKeyboardShortcuts:") }), OsMenuHelp);
    builder.insertChildMenuAtEndOfMenuForIdentifier(helpGroup({ helpCommand("About Folira & Privacy", "folira_aboutPrivacy:"),
                                                        helpCommand("Terms & Conditions", "folira_aboutTermsAndConditions:"),
                                                        helpCommand("Kestrane Service and Support", "folira_aboutServicesAndSupport:") }),
        OsMenuHelp);
}
