#include "BookReaderPresenterActions.h"

#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookProviding.h"
#include "BookReaderInteractor.h"
#include "BookReaderPresenter.h"
#include "BookReaderRouter.h"
#include "BookReaderStateManager.h"
#include "BookReaderViewModel.h"
#include "ContentSizeCategoryManager.h"
#include "PageMovementController.h"
#include "ReadingSettingsManager.h"
#include "ThemeAppearanceManager.h"

std::shared_ptr<BookReaderInteractor> BookReaderPresenterActions::interactor() const
{
    auto presenter = m_presenter.lock();
    return presenter ? presenter->interactor() : nullptr;
}

PageProgressDirection BookReaderPresenterActions::pageProgressionDirection() const
{
    auto presenter = m_presenter.lock();
    auto provider = presenter ? presenter->bookProviderService() : nullptr;
    auto book = provider ? provider->bookEntity() : nullptr;
    return book ? book->pageProgressionDirection() : PageProgressDirection::leftToRight;
}

bool BookReaderPresenterActions::canMove(LocationMovement const& movement) const
{
    auto reader = interactor();
    return reader && reader->canMove(movement);
}

void BookReaderPresenterActions::turn(LocationMovement const& movement)
{
    if (auto reader = interactor())
        reader->pageMovementController()->turn(movement, true);
}

bool BookReaderPresenterActions::isCurrentLocationBookmarked() const
{
    auto reader = interactor();
    return reader && reader->isCurrentLocationBookmarked();
}

bool BookReaderPresenterActions::hasBookmarkableState() const
{
    auto reader = interactor();
    return reader && reader->bookmarkableState().has_value();
}

void BookReaderPresenterActions::setCurrentLocationBookmarked(bool bookmarked)
{
    if (auto reader = interactor())
        reader->setCurrentLocationBookmarked(bookmarked);
}

void BookReaderPresenterActions::sendSearchText(std::string const& text)
{
    auto presenter = m_presenter.lock();
    if (presenter && presenter->searchTextPublisher())
        presenter->searchTextPublisher()->send(text);
}

void BookReaderPresenterActions::showSearchFocussingSearchField(bool focus)
{
    if (auto presenter = m_presenter.lock())
        presenter->showSearchFocussingSearchField(focus);
}

void BookReaderPresenterActions::presentSheet(BookReaderOverlay::Sheet const& sheet)
{
    if (auto presenter = m_presenter.lock())
        presenter->presentSheet(sheet);
}

bool BookReaderPresenterActions::hasViewModel() const
{
    auto presenter = m_presenter.lock();
    return presenter && presenter->viewModel();
}

std::optional<BookReaderOverlay> BookReaderPresenterActions::overlay() const
{
    auto presenter = m_presenter.lock();
    auto model = presenter ? presenter->viewModel() : nullptr;
    return model ? model->overlay.value() : std::nullopt;
}

void BookReaderPresenterActions::setOverlay(std::optional<BookReaderOverlay> overlay)
{
    auto presenter = m_presenter.lock();
    if (auto model = presenter ? presenter->viewModel() : nullptr)
        model->overlay.set(std::move(overlay));
}

void BookReaderPresenterActions::closeBook()
{
    auto presenter = m_presenter.lock();
    if (presenter && presenter->router())
        presenter->router()->closeBook();
}

void BookReaderPresenterActions::closeActionMenu()
{
    auto presenter = m_presenter.lock();
    if (presenter && presenter->stateManager())
        presenter->stateManager()->closeMenu();
}

std::shared_ptr<ContentSizeCategoryManaging> BookReaderPresenterActions::contentSizeCategoryManager() const
{
    auto reader = interactor();
    return reader ? reader->contentSizeCategoryManager() : nullptr;
}

BookReaderDataManagerState BookReaderPresenterActions::dataManagerState() const
{
    auto reader = interactor();
    return reader && reader->dataManager() ? reader->dataManager()->state() : BookReaderDataManagerState {};
}

void BookReaderPresenterActions::updateLayoutMode(BEBookLayoutMode mode)
{
    auto reader = interactor();
    auto data = reader ? reader->dataManager() : nullptr;
    if (data && data->layoutModeManager())
        data->layoutModeManager()->updateLayoutMode(mode);
}

bool BookReaderPresenterActions::canChangeCurrentThemeID(std::string const& identifier) const
{
    auto reader = interactor();
    auto data = reader ? reader->dataManager() : nullptr;
    return data && data->readingSettingsManager() && data->readingSettingsManager()->canChangeCurrentThemeID(identifier);
}

void BookReaderPresenterActions::changeCurrentThemeID(std::string const& identifier, std::function<void(OsStatus)> completion)
{
    auto reader = interactor();
    if (!reader) {
        if (completion)
            completion(OsError("BookReaderInteractorErrorDomain", 1, "the reader went away"));
        return;
    }
    reader->changeCurrentThemeID(identifier, std::move(completion));
}

void BookReaderPresenterActions::setThemeAppearance(ThemeAppearance appearance)
{
    themeAppearanceManager()->setAppearance(appearance);
}
