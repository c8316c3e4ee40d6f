#pragma once

#include "OsDeclView.h"

#include <functional>
#include <memory>
#include <string>

class BookReaderPresenter;
class BookReaderViewModel;

// The header of the reader's navigation sheets: the book's title, a line of
// details and a close button that clears the reader's overlay. The reader's
// ChromeStyle must be in the environment.
struct BookNavigationHeaderView : OsDeclComponentOf<BookNavigationHeaderView> {
    BookNavigationHeaderView(std::shared_ptr<BookReaderPresenter> presenter, std::shared_ptr<BookReaderViewModel> viewModel,
        std::function<std::string()> details, std::function<std::string()> accessibleDetails, bool isTOC)
        : presenter(std::move(presenter))
        , viewModel(std::move(viewModel))
        , details(std::move(details))
        , accessibleDetails(std::move(accessibleDetails))
        , isTOC(isTOC)
    {
    }

    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::function<std::string()> details;
    std::function<std::string()> accessibleDetails;
    bool isTOC { false };

    OsDeclView body(OsDeclContext&) const override;
};
