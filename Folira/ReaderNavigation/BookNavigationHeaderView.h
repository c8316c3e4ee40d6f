#pragma once

#include "OsDeclView.h"
#include "OsImage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BookReaderPresenter;
class BookReaderViewModel;

// Merges the content into one accessibility element (its label the parts
// joined by ", ", with the traits added) while `combined` holds; otherwise
// leaves it as it is.
struct AccessibilityConditionallyCombined {
    bool combined { false };
    std::vector<std::string> labelComponents;
    std::vector<std::string> traits;
    OsDeclView apply(OsDeclView content) const;
};

// The header of the reader's navigation sheets (contents; bookmarks and
// notes): cover, title, a details line (on the contents screen preceded by
// "Page"), the digital/print page-number menu when the book has print page
// numbers, and the close button. Needs a ChromeStyle environment object.
struct BookNavigationHeaderView : OsDeclComponentOf<BookNavigationHeaderView> {
    static constexpr char const* showPhysicalPagesKey = "RDPageBookViewControllerShowPhysicalPages";
    static constexpr char const* closeButtonIdentifier = "Close Bookmarks & Notes";
    static constexpr OsFloat coverHeight = 80;

    BookNavigationHeaderView(std::shared_ptr<BookReaderPresenter> presenter, std::shared_ptr<BookReaderViewModel> viewModel,
        std::function<std::string()> details, std::function<std::string()> accessibleDetails, bool isTOC);

    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> viewModel;
    std::function<std::string()> details;
    std::function<std::string()> accessibleDetails;
    bool isTOC { false };

    OsDeclView body(OsDeclContext&) const override;

    // 80 high; as wide as the image's aspect ratio gives (80 without an image).
    static OsSize coverSize(OsSize imageSize);
    // The title of the presenter's open book.
    std::string bookTitle() const;
    // The stored page-number choice.
    static bool showPhysicalPageNumbers();
    static void setShowPhysicalPageNumbers(bool);
};
