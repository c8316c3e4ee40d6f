#pragma once

#include "BookReaderActionTarget.h"

#include <memory>

class BookReaderInteractor;
class BookReaderPresenter;

// The reader's key commands and menu actions carried out through the
// reader's presenter: its interactor for moves, bookmarks and the theme, its
// view model for the overlay, its router for closing, its state manager for
// the action menu, and the interactor's data manager for the settings. The
// presenter is held weakly: once it has gone every action does nothing and
// every check answers no. Main thread only.
class BookReaderPresenterActions : public BookReaderActionHandling {
public:
    explicit BookReaderPresenterActions(std::weak_ptr<BookReaderPresenter> presenter) : m_presenter(std::move(presenter)) { }

    PageProgressDirection pageProgressionDirection() const override;
    bool canMove(LocationMovement const&) const override;
    void turn(LocationMovement const&) override;
    bool isCurrentLocationBookmarked() const override;
    bool hasBookmarkableState() const override;
    void setCurrentLocationBookmarked(bool) override;
    void sendSearchText(std::string const&) override;
    void showSearchFocussingSearchField(bool focus) override;
    void presentSheet(BookReaderOverlay::Sheet const&) override;
    bool hasViewModel() const override;
    std::optional<BookReaderOverlay> overlay() const override;
    void setOverlay(std::optional<BookReaderOverlay>) override;
    void closeBook() override;
    void closeActionMenu() override;
    std::shared_ptr<ContentSizeCategoryManaging> contentSizeCategoryManager() const override;
    BookReaderDataManagerState dataManagerState() const override;
    void updateLayoutMode(BEBookLayoutMode) override;
    bool canChangeCurrentThemeID(std::string const&) const override;
    void changeCurrentThemeID(std::string const&, std::function<void(OsStatus)> completion) override;
    void setThemeAppearance(ThemeAppearance) override;

private:
    std::shared_ptr<BookReaderInteractor> interactor() const;
    std::weak_ptr<BookReaderPresenter> m_presenter;
};
