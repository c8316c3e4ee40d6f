#include "AudiobookControlsMenu.h"

#include "OsBundle.h"

namespace AudiobookControlsMenuDetail {

std::string controlsLocalized(char const* title)
{
    return OsBundle::mainBundle()->localizedString(title, "");
}

std::shared_ptr<OsMenuElement> controlsKey(char const* title, char const* action, char const* input, OsKeyModifierFlags modifiers, bool mirrors = true)
{
    auto command = OsKeyCommand::create(input, modifiers, action, controlsLocalized(title));
    // Skips, tracks and chapters keep their physical arrows in a
    // right-to-left interface.
    command->setAllowsAutomaticMirroring(mirrors);
    return command;
}

std::shared_ptr<OsMenuElement> controlsPlain(char const* title, char const* action)
{
    return OsCommand::create(controlsLocalized(title), {}, action);
}

std::shared_ptr<OsMenu> controlsSection(std::vector<std::shared_ptr<OsMenuElement>> children)
{
    auto menu = OsMenu::create({}, {}, {}, OsMenuOptionsDisplayInline, std::move(children));
    menu->setPreferredElementSize(OsMenuElementSize::Large);
    return menu;
}

std::shared_ptr<OsMenu> controlsSubmenu(std::string title, std::vector<std::shared_ptr<OsMenuElement>> children, OsMenuIdentifier identifier = {})
{
    auto menu = OsMenu::create(std::move(title), {}, std::move(identifier), 0, std::move(children));
    menu->setPreferredElementSize(OsMenuElementSize::Large);
    return menu;
}

} // namespace AudiobookControlsMenuDetail

using namespace AudiobookControlsMenuDetail;

std::shared_ptr<OsMenu> makeAudiobookControlsMenu(OsMenuIdentifier const& identifier)
{
    auto playback = controlsSection({ controlsKey("Pause", "folira_togglePlaying:", " ", OsKeyModifierNone), controlsKey("Stop", "folira_stopPlaying:", ".", OsKeyModifierCommand),
        controlsKey("Skip Forward", "folira_skipForward:", OsKeyInputRightArrow, OsKeyModifierCommand, false),
        controlsKey("Skip Back", "folira_skipBackward:", OsKeyInputLeftArrow, OsKeyModifierCommand, false),
        controlsKey("Next Track", "folira_trackForward:", OsKeyInputRightArrow, OsKeyModifierCommand | OsKeyModifierShift, false),
        controlsKey("Previous Track", "folira_trackBackward:", OsKeyInputLeftArrow, OsKeyModifierCommand | OsKeyModifierShift, false) });
    auto volume = controlsSection({ controlsKey("Increase Volume", "folira_increaseVolume:", OsKeyInputUpArrow, OsKeyModifierCommand),
        controlsKey("Decrease Volume", "folira_decreaseVolume:", OsKeyInputDownArrow, OsKeyModifierCommand) });
    auto speed = controlsSubmenu(controlsLocalized("Playback Speed"),
        { controlsPlain("0.75x", "folira_setPlaybackSpeed75Percent:"), controlsPlain("1x", "folira_setPlaybackSpeed100Percent:"),
            controlsPlain("1.25x", "folira_setPlaybackSpeed125Percent:"), controlsPlain("1.5x", "folira_setPlaybackSpeed150Percent:"),
            controlsPlain("1.75x", "folira_setPlaybackSpeed175Percent:"), controlsPlain("2x", "folira_setPlaybackSpeed200Percent:") });
    auto sleep = controlsSubmenu(controlsLocalized("Sleep Timer"),
        { controlsSection({ controlsPlain("Off", "folira_unsetSleepTimer:"), controlsPlain("When current chapter ends", "folira_setSleepTimerWhenCurrentChapterEnds:") }),
            controlsSection({ controlsPlain("5 minutes", "folira_setSleepTimer5Minutes:"), controlsPlain("10 minutes", "folira_setSleepTimer10Minutes:"),
                controlsPlain("15 minutes", "folira_setSleepTimer15Minutes:"), controlsPlain("30 minutes", "folira_setSleepTimer30Minutes:"),
                controlsPlain("45 minutes", "folira_setSleepTimer45Minutes:"), controlsPlain("1 hour", "folira_setSleepTimer1Hour:") }) });
    auto chapters = controlsSection({ controlsKey("Next Chapter", "folira_chapterRight:", OsKeyInputRightArrow, OsKeyModifierAlternate, false),
        controlsKey("Previous Chapter", "folira_chapterLeft:", OsKeyInputLeftArrow, OsKeyModifierAlternate, false),
        controlsKey("End of Chapter", "folira_chapterEnd:", OsKeyInputDownArrow, OsKeyModifierAlternate),
        controlsKey("Beginning of Chapter", "folira_chapterStart:", OsKeyInputUpArrow, OsKeyModifierAlternate) });
    auto back = controlsSection({ controlsKey("Back", "folira_back:", "[", OsKeyModifierCommand) });
    return controlsSubmenu(controlsLocalized("Controls"), { playback, volume, controlsSection({ speed, sleep }), chapters, back }, identifier);
}

void insertAudiobookControlsMenu(OsMenuBuilder& builder, OsMenuIdentifier const& identifier)
{
    builder.insertSiblingMenuAfterMenuForIdentifier(makeAudiobookControlsMenu(identifier), OsMenuView);
}
