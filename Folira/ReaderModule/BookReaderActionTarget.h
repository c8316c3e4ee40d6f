#pragma once

#include "BEBookLayoutMode.h"
#include "BookReaderDataManager.h"
#include "BookReaderOverlay.h"
#include "BookThemeTypes.h"
#include "LocationControlling.h"
#include "LocationMovement.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"
#include "OsPublisher.h"
#include "OsResponder.h"
#include "OsResult.h"
#include "PageProgressDirection.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContentSizeCategoryManaging;

// What the reader's key commands and menu actions reach through the reader's
// presenter: its interactor (moves, bookmarks, theme), view model (overlay),
// router, state manager and search text, and the data manager's settings.
class BookReaderActionHandling {
public:
    virtual ~BookReaderActionHandling() = default;
    virtual PageProgressDirection pageProgressionDirection() const = 0;
    virtual bool canMove(LocationMovement const&) const = 0;
    // Turns the page-movement controller.
    virtual void turn(LocationMovement const&) = 0;
    virtual bool isCurrentLocationBookmarked() const = 0;
    virtual bool hasBookmarkableState() const = 0;
    virtual void setCurrentLocationBookmarked(bool) = 0;
    virtual void sendSearchText(std::string const&) = 0;
    virtual void showSearchFocussingSearchField(bool focus) = 0;
    // Through the presenter, which also marks the action menu.
    virtual void presentSheet(BookReaderOverlay::Sheet const&) = 0;
    // The view model is held weakly; without it the overlay reads as absent
    // and setting it does nothing.
    virtual bool hasViewModel() const = 0;
    virtual std::optional<BookReaderOverlay> overlay() const = 0;
    virtual void setOverlay(std::optional<BookReaderOverlay>) = 0;
    virtual void closeBook() = 0;
    // Moves the action-menu state to closed.
    virtual void closeActionMenu() = 0;
    virtual std::shared_ptr<ContentSizeCategoryManaging> contentSizeCategoryManager() const = 0;
    virtual BookReaderDataManagerState dataManagerState() const = 0;
    virtual void updateLayoutMode(BEBookLayoutMode) = 0;
    virtual bool canChangeCurrentThemeID(std::string const&) const = 0;
    // The completion runs once, on the main queue.
    virtual void changeCurrentThemeID(std::string const&, std::function<void(OsStatus)> completion) = 0;
    virtual void setThemeAppearance(ThemeAppearance) = 0;
};

// The responder of one open reader: its page-turning key commands, the
// reader's menu actions, and whether each is enabled and how its menu
// command reads. Arrows and left/right chapter moves follow the book's page
// progression. Every action is refused while the page is being dragged.
// Main thread only.
class BookReaderActionTarget : public OsResponder {
public:
    static std::shared_ptr<BookReaderActionTarget> create(std::shared_ptr<BookReaderActionHandling> eventHandler,
        OsPublisher<PageMovementState> movementStatePublisher);

    static std::vector<OsSelector> const& actions();

    std::shared_ptr<BookReaderActionHandling> const& eventHandler() const { return m_eventHandler; }
    bool movementBlocked() const { return m_movementBlocked; }

    std::vector<std::shared_ptr<OsKeyCommand>> keyCommands() const override;
    OsActionHandler handlerForAction(OsSelector const& action) const override;
    bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const override;
    void validateCommand(OsCommand&) override;
    std::string className() const override { return "Folira.BookReaderActionTarget"; }

    // The values a sender carries.
    static std::string searchText(std::shared_ptr<OsObject> const& sender);
    std::optional<std::string> themeIdentifier(std::shared_ptr<OsObject> const& sender) const;
    std::optional<std::string> toggledThemeIdentifier(std::shared_ptr<OsObject> const& sender) const;

private:
    BookReaderActionTarget() = default;
    bool isRightToLeft() const;
    void perform(OsSelector const& action, std::shared_ptr<OsObject> const& sender);
    void changeTheme(std::optional<std::string> const& identifier);
    bool conditionFor(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const;
    bool overlayIsSheet(BookReaderOverlay::Sheet const&) const;

    std::shared_ptr<BookReaderActionHandling> m_eventHandler;
    std::vector<OsAnyCancellable> m_cancellables;
    bool m_movementBlocked { false };
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderActionTarget" };
};
