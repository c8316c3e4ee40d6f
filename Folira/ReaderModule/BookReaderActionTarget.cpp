#include "BookReaderActionTarget.h"

#include "BookThemeEntity.h"
#include "ContentSizeCategoryManager.h"
#include "HXIntaroSearchQueryProvider.h"
#include "HXIntaroThemeIDProvider.h"
#include "MenuCommandExtensions.h"
#include "OsBundle.h"
#include "OsDispatch.h"
#include "OsMenu.h"

namespace {
constexpr char const* pageBackward = "folira_pageBackward:";
constexpr char const* pageForward = "folira_pageForward:";
constexpr char const* chapterLeft = "folira_chapterLeft:";
constexpr char const* chapterRight = "folira_chapterRight:";
constexpr char const* chapterBackward = "folira_chapterBackward:";
constexpr char const* chapterForward = "folira_chapterForward:";
constexpr char const* chapterStart = "folira_chapterStart:";
constexpr char const* chapterEnd = "folira_chapterEnd:";
constexpr char const* toggleBookmark = "folira_toggleBookmark:";
constexpr char const* searchAction = "folira_search:";
constexpr char const* findAction = "folira_find:";
constexpr char const* decreaseSize = "folira_decreaseSize:";
constexpr char const* increaseSize = "folira_increaseSize:";
constexpr char const* closeAction = "folira_close:";
constexpr char const* showContent = "folira_showContent:";
constexpr char const* showTableOfContents = "folira_showTableOfContents:";
constexpr char const* showBookmarks = "folira_showBookmarks:";
constexpr char const* showHighlightsAndNotes = "folira_showHighlightsAndNotes:";
constexpr char const* toggleContinuousScroll = "folira_toggleContinuousScroll:";
constexpr char const* enableContinuousScroll = "folira_enableContinuousScroll:";
constexpr char const* disableContinuousScroll = "folira_disableContinuousScroll:";
constexpr char const* toggleTheme = "folira_toggleTheme:";
constexpr char const* enableTheme = "folira_enableTheme:";
constexpr char const* disableTheme = "folira_disableTheme:";
constexpr char const* toggleDarkAppearance = "folira_toggleDarkAppearance:";
constexpr char const* enableDarkAppearance = "folira_enableDarkAppearance:";
constexpr char const* disableDarkAppearance = "folira_disableDarkAppearance:";

std::string localized(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}

std::string describe(std::shared_ptr<OsObject> const& sender)
{
    if (!sender)
        return "nil";
    if (auto command = std::dynamic_pointer_cast<OsCommand>(sender))
        return "<" + sender->className() + " action: " + command->action() + ">";
    return "<" + sender->className() + ">";
}

// A command whose property list is a string carries that string.
std::optional<std::string> senderString(std::shared_ptr<OsObject> const& sender)
{
    if (auto command = std::dynamic_pointer_cast<OsCommand>(sender); command && command->propertyList().isString())
        return command->propertyList().stringValue();
    return std::nullopt;
}
}

std::shared_ptr<BookReaderActionTarget> BookReaderActionTarget::create(std::shared_ptr<BookReaderActionHandling> eventHandler,
    OsPublisher<PageMovementState> movementStatePublisher)
{
    auto target = std::shared_ptr<BookReaderActionTarget>(new BookReaderActionTarget);
    target->m_eventHandler = std::move(eventHandler);
    std::weak_ptr<BookReaderActionTarget> weak = target;
    target->m_cancellables.push_back(movementStatePublisher.sink([weak](PageMovementState const& state) {
        if (auto self = weak.lock())
            self->m_movementBlocked = state.isDragging;
    }));
    return target;
}

std::vector<OsSelector> const& BookReaderActionTarget::actions()
{
    static std::vector<OsSelector> const all { pageBackward, pageForward, chapterLeft, chapterRight, chapterBackward, chapterForward,
        chapterStart, chapterEnd, toggleBookmark, searchAction, findAction, decreaseSize, increaseSize, closeAction, showContent, showTableOfContents,
        showBookmarks, showHighlightsAndNotes, toggleContinuousScroll, enableContinuousScroll, disableContinuousScroll, toggleTheme,
        enableTheme, disableTheme, toggleDarkAppearance, enableDarkAppearance, disableDarkAppearance };
    return all;
}

bool BookReaderActionTarget::isRightToLeft() const
{
    return m_eventHandler && m_eventHandler->pageProgressionDirection() == PageProgressDirection::rightToLeft;
}

std::vector<std::shared_ptr<OsKeyCommand>> BookReaderActionTarget::keyCommands() const
{
    auto commands = OsResponder::keyCommands();
    bool rtl = isRightToLeft();
    // The book's progression decides the arrows, not the interface's
    // direction, so the platform must not swap them again.
    auto make = [](std::string input, OsKeyModifierFlags modifiers, char const* action, std::string title, bool hidden) {
        auto command = OsKeyCommand::create(std::move(input), modifiers, action, title.empty() ? std::string() : localized(title));
        command->setAllowsAutomaticMirroring(false);
        if (hidden)
            command->setAttributes(OsMenuElementAttributeHidden);
        else
            command->setWantsPriorityOverSystemBehavior(true);
        return command;
    };
    commands.push_back(make(rtl ? OsKeyInputLeftArrow : OsKeyInputRightArrow, OsKeyModifierNone, pageForward, "Next Page", false));
    commands.push_back(make(" ", OsKeyModifierNone, pageForward, {}, true));
    commands.push_back(make(OsKeyInputPageDown, OsKeyModifierNone, pageForward, {}, true));
    commands.push_back(make(rtl ? OsKeyInputRightArrow : OsKeyInputLeftArrow, OsKeyModifierNone, pageBackward, "Previous Page", false));
    commands.push_back(make(" ", OsKeyModifierShift, pageBackward, {}, true));
    commands.push_back(make(OsKeyInputPageUp, OsKeyModifierNone, pageBackward, {}, true));
    return commands;
}

OsActionHandler BookReaderActionTarget::handlerForAction(OsSelector const& action) const
{
    auto const& all = actions();
    if (std::find(all.begin(), all.end(), action) == all.end())
        return OsResponder::handlerForAction(action);
    auto weak = std::const_pointer_cast<BookReaderActionTarget>(sharedAs<BookReaderActionTarget>());
    std::weak_ptr<BookReaderActionTarget> target = weak;
    return [target, action](std::shared_ptr<OsObject> const& sender) {
        if (auto self = target.lock())
            self->perform(action, sender);
    };
}

std::string BookReaderActionTarget::searchText(std::shared_ptr<OsObject> const& sender)
{
    if (auto text = senderString(sender))
        return *text;
    if (auto provider = std::dynamic_pointer_cast<HXIntaroSearchQueryProvider>(sender))
        return provider->intaroSearchQuery();
    return {};
}

std::optional<std::string> BookReaderActionTarget::themeIdentifier(std::shared_ptr<OsObject> const& sender) const
{
    if (auto text = senderString(sender))
        return text;
    if (auto provider = std::dynamic_pointer_cast<HXIntaroThemeIDProvider>(sender)) {
        if (auto identifier = provider->intaroThemeID())
            return identifier;
    }
    m_log.error("Unable to extract theme ID from sender: {}", OsPrivate(describe(sender)));
    return std::nullopt;
}

std::optional<std::string> BookReaderActionTarget::toggledThemeIdentifier(std::shared_ptr<OsObject> const& sender) const
{
    auto identifier = themeIdentifier(sender);
    if (!identifier)
        return std::nullopt;
    auto current = m_eventHandler ? m_eventHandler->dataManagerState().canonicalThemeID : std::nullopt;
    // Toggling the theme in use goes back to the default one.
    if (current && *current == *identifier)
        return std::string(BookThemeEntity::defaultThemeIdentifier);
    return identifier;
}

void BookReaderActionTarget::changeTheme(std::optional<std::string> const& identifier)
{
    if (!identifier || !m_eventHandler)
        return;
    auto log = m_log;
    m_eventHandler->changeCurrentThemeID(*identifier, [log, identifier = *identifier](OsStatus status) {
        if (!status)
            log.error("Failed to change theme ID to {}; error: {}", OsPrivate(identifier), OsPrivate(status.error().description()));
    });
}

void BookReaderActionTarget::perform(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    auto handler = m_eventHandler;
    if (!handler)
        return;
    bool rtl = isRightToLeft();
    if (action == pageBackward)
        handler->turn(LocationMovement::spreadBackward);
    else if (action == pageForward)
        handler->turn(LocationMovement::spreadForward);
    else if (action == chapterLeft)
        handler->turn(rtl ? LocationMovement::chapterForward : LocationMovement::chapterBackward);
    else if (action == chapterRight)
        handler->turn(rtl ? LocationMovement::chapterBackward : LocationMovement::chapterForward);
    else if (action == chapterBackward)
        handler->turn(LocationMovement::chapterBackward);
    else if (action == chapterForward)
        handler->turn(LocationMovement::chapterForward);
    else if (action == chapterStart)
        handler->turn(LocationMovement::chapterStart);
    else if (action == chapterEnd)
        handler->turn(LocationMovement::chapterEnd);
    else if (action == toggleBookmark)
        handler->setCurrentLocationBookmarked(!handler->isCurrentLocationBookmarked());
    else if (action == searchAction)
        handler->sendSearchText(searchText(sender));
    else if (action == findAction)
        handler->showSearchFocussingSearchField(true);
    else if (action == decreaseSize) {
        if (auto sizes = handler->contentSizeCategoryManager())
            sizes->decreaseContentSize();
    } else if (action == increaseSize) {
        if (auto sizes = handler->contentSizeCategoryManager())
            sizes->increaseContentSize();
    } else if (action == closeAction) {
        handler->setOverlay(std::nullopt);
        handler->closeBook();
    } else if (action == showContent)
        handler->setOverlay(std::nullopt);
    else if (action == showTableOfContents)
        handler->presentSheet(BookReaderOverlay::Sheet::toc());
    else if (action == showBookmarks)
        handler->presentSheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks));
    else if (action == showHighlightsAndNotes) {
        // Straight to the overlay: the menu is closed but not marked as
        // having shown a modal presentation.
        handler->closeActionMenu();
        handler->setOverlay(BookReaderOverlay::sheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::notes)));
    } else if (action == toggleContinuousScroll)
        handler->updateLayoutMode(handler->dataManagerState().isContinuousScrollEnabled ? BEBookLayoutMode::paged : BEBookLayoutMode::verticalScroll);
    else if (action == enableContinuousScroll)
        handler->updateLayoutMode(BEBookLayoutMode::verticalScroll);
    else if (action == disableContinuousScroll)
        handler->updateLayoutMode(BEBookLayoutMode::paged);
    else if (action == toggleTheme)
        changeTheme(toggledThemeIdentifier(sender));
    else if (action == enableTheme)
        changeTheme(themeIdentifier(sender));
    else if (action == disableTheme)
        changeTheme(std::string(BookThemeEntity::defaultThemeIdentifier));
    else if (action == toggleDarkAppearance)
        handler->setThemeAppearance(handler->dataManagerState().isDarkAppearanceEnabled ? ThemeAppearance::light : ThemeAppearance::dark);
    else if (action == enableDarkAppearance)
        handler->setThemeAppearance(ThemeAppearance::dark);
    else if (action == disableDarkAppearance)
        handler->setThemeAppearance(ThemeAppearance::light);
}

bool BookReaderActionTarget::overlayIsSheet(BookReaderOverlay::Sheet const& sheet) const
{
    auto overlay = m_eventHandler->overlay();
    return overlay && overlay->presentedSheet() == sheet;
}

bool BookReaderActionTarget::conditionFor(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    auto const& handler = m_eventHandler;
    if (!handler)
        return false;
    bool rtl = isRightToLeft();
    if (action == pageBackward)
        return handler->canMove(LocationMovement::spreadBackward);
    if (action == pageForward)
        return handler->canMove(LocationMovement::spreadForward);
    if (action == chapterBackward || (action == chapterLeft && !rtl) || (action == chapterRight && rtl))
        return handler->canMove(LocationMovement::chapterBackward);
    if (action == chapterForward || (action == chapterRight && !rtl) || (action == chapterLeft && rtl))
        return handler->canMove(LocationMovement::chapterForward);
    if (action == chapterStart)
        return handler->canMove(LocationMovement::chapterStart);
    if (action == chapterEnd)
        return handler->canMove(LocationMovement::chapterEnd);
    if (action == toggleBookmark)
        return handler->isCurrentLocationBookmarked() || handler->hasBookmarkableState();
    if (action == showContent)
        return handler->hasViewModel() && handler->overlay().has_value();
    if (action == showTableOfContents)
        return !handler->hasViewModel() || !overlayIsSheet(BookReaderOverlay::Sheet::toc());
    if (action == showBookmarks)
        return !handler->hasViewModel() || !overlayIsSheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks));
    if (action == showHighlightsAndNotes)
        return !handler->hasViewModel() || !overlayIsSheet(BookReaderOverlay::Sheet::bookmarkNotes(BookmarkNotesContentType::notes));
    if (action == findAction)
        return !handler->hasViewModel() || !overlayIsSheet(BookReaderOverlay::Sheet::search());
    if (action == decreaseSize) {
        auto sizes = handler->contentSizeCategoryManager();
        return sizes && sizes->canDecreaseContentSize();
    }
    if (action == increaseSize) {
        auto sizes = handler->contentSizeCategoryManager();
        return sizes && sizes->canIncreaseContentSize();
    }
    if (action == toggleTheme) {
        auto identifier = toggledThemeIdentifier(sender);
        return identifier && handler->canChangeCurrentThemeID(*identifier);
    }
    if (action == enableTheme) {
        auto identifier = themeIdentifier(sender);
        return identifier && handler->canChangeCurrentThemeID(*identifier);
    }
    if (action == disableTheme)
        return handler->canChangeCurrentThemeID(BookThemeEntity::defaultThemeIdentifier);
    // Close, search, the scroll and appearance commands: no condition.
    return true;
}

bool BookReaderActionTarget::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    if (m_movementBlocked) {
        m_log.info("Cannot interact while movementState is blocking.");
        return false;
    }
    bool inherited = OsResponder::canPerformActionWithSender(action, sender);
    if (!inherited)
        return false;
    auto const& all = actions();
    if (std::find(all.begin(), all.end(), action) == all.end())
        return inherited;
    return conditionFor(action, sender);
}

void BookReaderActionTarget::validateCommand(OsCommand& command)
{
    OsResponder::validateCommand(command);
    auto const& action = command.action();
    bool rtl = isRightToLeft();
    auto state = [&command](bool on) { command.setState(on ? OsMenuElementState::On : OsMenuElementState::Off); };
    if (action == chapterLeft) {
        command.setTitle(localized(rtl ? "Next Chapter" : "Previous Chapter"));
        return;
    }
    if (action == chapterRight) {
        command.setTitle(localized(rtl ? "Previous Chapter" : "Next Chapter"));
        return;
    }
    if (!m_eventHandler)
        return;
    if (action == toggleBookmark) {
        command.setTitle(localized(m_eventHandler->isCurrentLocationBookmarked() ? "Remove Bookmark" : "Bookmark Page"));
        return;
    }
    auto dataState = m_eventHandler->dataManagerState();
    if (action == toggleContinuousScroll || action == enableContinuousScroll)
        state(dataState.isContinuousScrollEnabled);
    else if (action == disableContinuousScroll)
        state(!dataState.isContinuousScrollEnabled);
    else if (action == toggleTheme || action == enableTheme || action == disableTheme) {
        // The command itself names the theme, as any sender would.
        auto commandObject = std::shared_ptr<OsObject>(std::shared_ptr<OsObject> {}, &command);
        bool same = themeIdentifier(commandObject) == dataState.canonicalThemeID;
        state(action == disableTheme ? !same : same);
    } else if (action == toggleDarkAppearance || action == enableDarkAppearance)
        state(dataState.isDarkAppearanceEnabled);
    else if (action == disableDarkAppearance)
        state(!dataState.isDarkAppearanceEnabled);
}
