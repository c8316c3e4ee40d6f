#pragma once

#include "OsDeclView.h"
#include "RDTOCViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class BookReaderPresenter;
class BookReaderViewModel;
class EngagementManager;

// Shows the plug-in readers' contents, bookmarks or notes list inside the
// reader's navigation sheet, keeps its theme, list and direction in step
// with the declarative environment, and answers the list's questions from
// the reader's presenter, interactor and view model. Going to an entry moves
// the reader and closes the sheet.
struct TOCLegacyView : OsDeclComponentOf<TOCLegacyView> {
    struct ContentType {
        enum class Kind { tableOfContents, bookmarks, notes };
        Kind kind { Kind::tableOfContents };
        std::shared_ptr<EngagementManager> engagementManager;
        static ContentType tableOfContents(std::shared_ptr<EngagementManager> manager) { return { Kind::tableOfContents, std::move(manager) }; }
        static ContentType bookmarks() { return { Kind::bookmarks, nullptr }; }
        static ContentType notes() { return { Kind::notes, nullptr }; }
        int64_t tocContentType() const { return kind == Kind::tableOfContents ? 0 : kind == Kind::bookmarks ? 1 : 2; }
    };

    static constexpr OsFloat horizontalInset = 24;
    static constexpr double chapterMoveDelay = 0.2;

    std::shared_ptr<BookReaderPresenter> presenter;
    std::shared_ptr<BookReaderViewModel> viewModel;
    ContentType contentType;

    OsDeclView body(OsDeclContext&) const override;

    // The controller's delegate; its parent is a copy of the view made
    // when it was created.
    class Coordinator;

    // Makes and configures the controller for a view in an environment.
    static std::shared_ptr<RDTOCViewController> makeController(TOCLegacyView const&, std::shared_ptr<Coordinator> const&, OsDeclLayoutDirection,
        OsDeclColorScheme);
    // Brings a controller in step with a changed view.
    static void updateController(RDTOCViewController&, TOCLegacyView const&, OsDeclColorScheme);
    // Sets the scheme's theme; answers whether it changed.
    static bool updateTheme(RDTOCViewController&, OsDeclColorScheme);

    // A page name read as a page number: an optional sign and decimal
    // digits; 0 for anything else (a roman page label, an empty name).
    static int64_t pageNumberFromPageName(std::string const&);
    // The href as a path inside the package, or none when it names another
    // scheme, an absolute path or climbs out of the package.
    static std::optional<std::string> packageRelativeHref(std::string const&);
};

class TOCLegacyView::Coordinator : public OsObject, public RDDirectoryContentDelegate, public RDTOCViewControllerDelegate {
public:
    static std::shared_ptr<Coordinator> create(TOCLegacyView parent);
    TOCLegacyView const& parent() const { return m_parent; }

    void directoryContentDidSelectLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&) override { }
    void directoryContentDidSelectBookmarkForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&, std::string const& annotationUUID) override;
    void directoryContentDidSelectHighlightForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&, std::string const& annotationUUID) override;
    int64_t directoryContentPageNumberForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&) override;
    std::shared_ptr<RDLocation> directoryContentLocationForPageNumber(RDDirectoryContent&, int64_t pageNumber) override;

    void tocViewControllerDidSelectChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) override;
    std::optional<std::string> tocViewControllerPageTitleForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) override;
    std::optional<std::string> tocViewControllerPageTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) override;
    std::optional<std::string> tocViewControllerChapterTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) override;
    int64_t tocViewControllerPageNumberForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) override;
    void tocViewControllerShareAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) override;
    std::optional<std::string> tocViewControllerTocIdCssRules(RDTOCViewController&) override;
    std::shared_ptr<RDLocation> tocViewControllerCurrentLocation(RDTOCViewController&) override;
    void tocViewControllerWillTransitionToSize(RDTOCViewController&, OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;

    // Moves the reader to a chapter's href now (what the delayed move runs).
    static void moveToChapter(TOCLegacyView const& parent, std::string const& href);

private:
    explicit Coordinator(TOCLegacyView parent) : m_parent(std::move(parent)) { }
    void goToAnnotation(bool bookmark, std::shared_ptr<RDLocation> const&, std::string const& annotationUUID);
    TOCLegacyView const m_parent;
};
