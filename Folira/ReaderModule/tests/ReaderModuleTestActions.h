#pragma once

#include "BookReaderActionTarget.h"
#include "BookReaderCloseGestures.h"
#include "ContentSizeCategoryManager.h"
#include "OsCurrentValueSubject.h"
#include "OsViewController.h"

#include "../../ReaderShell/tests/ReaderShellTestPresenter.h"

#include <string>
#include <vector>

// Records what the reader's commands ask of the presenter's side.
class ReaderModuleTestActions : public BookReaderActionHandling {
public:
    PageProgressDirection direction { PageProgressDirection::leftToRight };
    std::vector<LocationMovement> possibleMoves { LocationMovement::spreadBackward, LocationMovement::spreadForward,
        LocationMovement::chapterBackward, LocationMovement::chapterForward, LocationMovement::chapterStart, LocationMovement::chapterEnd };
    bool bookmarked { false };
    bool bookmarkable { true };
    bool viewModelAlive { true };
    std::optional<BookReaderOverlay> currentOverlay;
    BookReaderDataManagerState state;
    std::vector<std::string> acceptedThemes { "theme1", "theme2", "theme4" };
    std::optional<OsError> themeError;
    std::shared_ptr<ContentSizeCategoryManaging> sizes;
    std::vector<std::string> log;

    PageProgressDirection pageProgressionDirection() const override { return direction; }
    bool canMove(LocationMovement const& movement) const override
    {
        return std::find(possibleMoves.begin(), possibleMoves.end(), movement) != possibleMoves.end();
    }
    void turn(LocationMovement const& movement) override { log.push_back("turn " + movement.description()); }
    bool isCurrentLocationBookmarked() const override { return bookmarked; }
    bool hasBookmarkableState() const override { return bookmarkable; }
    void setCurrentLocationBookmarked(bool value) override { log.push_back(value ? "bookmark on" : "bookmark off"); }
    void sendSearchText(std::string const& text) override { log.push_back("search '" + text + "'"); }
    void showSearchFocussingSearchField(bool focus) override { log.push_back(focus ? "show search focused" : "show search"); }
    void presentSheet(BookReaderOverlay::Sheet const& sheet) override
    {
        log.push_back("present " + sheet.description());
        currentOverlay = BookReaderOverlay::sheet(sheet);
    }
    bool hasViewModel() const override { return viewModelAlive; }
    std::optional<BookReaderOverlay> overlay() const override { return viewModelAlive ? currentOverlay : std::nullopt; }
    void setOverlay(std::optional<BookReaderOverlay> overlay) override
    {
        if (!viewModelAlive)
            return;
        log.push_back("overlay " + descriptionOf(overlay));
        currentOverlay = overlay;
    }
    void closeBook() override { log.push_back("close book"); }
    void closeActionMenu() override { log.push_back("close menu"); }
    std::shared_ptr<ContentSizeCategoryManaging> contentSizeCategoryManager() const override { return sizes; }
    BookReaderDataManagerState dataManagerState() const override { return state; }
    void updateLayoutMode(BEBookLayoutMode mode) override { log.push_back(mode == BEBookLayoutMode::paged ? "layout paged" : "layout scroll"); }
    bool canChangeCurrentThemeID(std::string const& identifier) const override
    {
        return std::find(acceptedThemes.begin(), acceptedThemes.end(), identifier) != acceptedThemes.end();
    }
    void changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion) override
    {
        log.push_back("theme " + identifier);
        if (themeError)
            completion(*themeError);
        else
            completion(OsStatus());
    }
    void setThemeAppearance(ThemeAppearance appearance) override { log.push_back(appearance == ThemeAppearance::dark ? "dark" : "light"); }
};

// A reader container as far as commands and close gestures go: its key
// commands and action routing come from the close-gesture object.
class ReaderModuleTestContainer : public ReaderShellTestPresenter {
public:
    static std::shared_ptr<ReaderModuleTestContainer> create() { return std::shared_ptr<ReaderModuleTestContainer>(new ReaderModuleTestContainer); }
    std::shared_ptr<BookReaderCloseGestures> gestures;

    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override
    {
        return gestures ? gestures->keyCommands(OsViewController::keyCommands()) : OsViewController::keyCommands();
    }
    std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) override
    {
        auto base = [&] { return OsViewController::targetForActionWithSender(action, sender); };
        if (!gestures)
            return base();
        return gestures->targetForAction(action, sender, OsViewController::canPerformActionWithSender(action, sender), base);
    }
    bool accessibilityPerformEscape() override { return gestures && gestures->accessibilityPerformEscape(); }

private:
    ReaderModuleTestContainer() = default;
};
