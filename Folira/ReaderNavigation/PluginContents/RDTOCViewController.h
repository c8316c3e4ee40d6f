#pragma once

#include "OsGeometry.h"
#include "OsViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EngagementManager;
class OsDeclHostingView;
class OsViewControllerTransitionCoordinator;
class PLAnnotation;
class PLBookInfo;
class QXJTheme;
class RDLocation;
class RDTOCViewController;

// A contents entry of the plug-in readers' contents list.
struct RDTOCChapter {
    std::string title;
    std::string href;
    int64_t indentationLevel { 0 };
    bool operator==(RDTOCChapter const&) const = default;
};

class RDDirectoryContent;

// What a directory pane asks of its delegate and tells it.
class RDDirectoryContentDelegate {
public:
    virtual ~RDDirectoryContentDelegate() = default;
    virtual void directoryContentDidSelectLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&) = 0;
    virtual void directoryContentDidSelectBookmarkForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&, std::string const& annotationUUID) = 0;
    virtual void directoryContentDidSelectHighlightForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&, std::string const& annotationUUID) = 0;
    virtual int64_t directoryContentPageNumberForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const&) = 0;
    virtual std::shared_ptr<RDLocation> directoryContentLocationForPageNumber(RDDirectoryContent&, int64_t pageNumber) = 0;
};

// What a contents controller asks of its delegate and tells it.
class RDTOCViewControllerDelegate {
public:
    virtual ~RDTOCViewControllerDelegate() = default;
    virtual void tocViewControllerDidSelectChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) = 0;
    virtual std::optional<std::string> tocViewControllerPageTitleForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) = 0;
    virtual std::optional<std::string> tocViewControllerPageTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) = 0;
    virtual std::optional<std::string> tocViewControllerChapterTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) = 0;
    virtual int64_t tocViewControllerPageNumberForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const&) = 0;
    virtual void tocViewControllerShareAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const&) = 0;
    virtual std::optional<std::string> tocViewControllerTocIdCssRules(RDTOCViewController&) = 0;
    virtual std::shared_ptr<RDLocation> tocViewControllerCurrentLocation(RDTOCViewController&) = 0;
    virtual void tocViewControllerWillTransitionToSize(RDTOCViewController&, OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) = 0;
};

// A pane that answers its delegate's questions (page numbers, locations).
class RDDirectoryContent {
public:
    virtual ~RDDirectoryContent() = default;
    std::shared_ptr<RDDirectoryContentDelegate> directoryContentDelegate() const { return m_directoryContentDelegate.lock(); }

protected:
    std::weak_ptr<RDDirectoryContentDelegate> m_directoryContentDelegate;
};

// Base of the plug-in readers' view controllers: the reading direction
// (0 left to right, 1 right to left).
class RDViewController : public OsViewController {
public:
    int64_t layoutDirection() const { return m_layoutDirection; }
    void setLayoutDirection(int64_t value) { m_layoutDirection = value; }

protected:
    RDViewController() = default;

private:
    int64_t m_layoutDirection { 0 };
};

// Base of the content controllers: the content's insets and the book.
class RDContentViewController : public RDViewController {
public:
    OsEdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(OsEdgeInsets insets) { m_contentInsets = insets; }
    std::shared_ptr<PLBookInfo> const& book() const { return m_book; }
    void setBook(std::shared_ptr<PLBookInfo> book) { m_book = std::move(book); }

protected:
    RDContentViewController() = default;

private:
    OsEdgeInsets m_contentInsets {};
    std::shared_ptr<PLBookInfo> m_book;
};

// Base of the contents controllers: which list (0 contents, 1 bookmarks,
// 2 notes), its theme and its delegate. It lists the book's entries as
// rows; a row tells the delegate what was chosen.
class RDTOCViewController : public RDContentViewController, public RDDirectoryContent {
public:
    enum ContentType : int64_t { Contents = 0, Bookmarks = 1, Notes = 2 };

    int64_t tocContentType() const { return m_tocContentType; }
    void setTocContentType(int64_t value) { m_tocContentType = value; }
    std::shared_ptr<EngagementManager> const& eventEngagement() const { return m_eventEngagement; }
    void setEventEngagement(std::shared_ptr<EngagementManager> manager) { m_eventEngagement = std::move(manager); }
    bool vertical() const { return m_vertical; }
    void setVertical(bool value) { m_vertical = value; }
    bool shouldIgnoreViewLayoutUpdates() const { return m_shouldIgnoreViewLayoutUpdates; }
    void setShouldIgnoreViewLayoutUpdates(bool value) { m_shouldIgnoreViewLayoutUpdates = value; }
    std::shared_ptr<QXJTheme> const& theme() const { return m_theme; }
    // An equal theme does nothing; a new one redraws.
    void setTheme(std::shared_ptr<QXJTheme>);
    // Also the pane's delegate when it is one.
    std::shared_ptr<RDTOCViewControllerDelegate> directoryDelegate() const { return m_directoryDelegate.lock(); }
    template<class Delegate> void setDirectoryDelegate(std::shared_ptr<Delegate> const& delegate)
    {
        m_directoryDelegate = delegate;
        m_directoryContentDelegate = std::dynamic_pointer_cast<RDDirectoryContentDelegate>(delegate);
    }
    // Drops the fetched entries so that the next fetch builds them anew.
    void destroyFetchedResultsController();
    bool hasFetchedResults() const { return m_fetched; }

    virtual void reload() { }
    virtual void updateView() { }

    // The rows as fetched: chapters for the contents, annotations otherwise.
    std::vector<RDTOCChapter> const& chapters();
    std::vector<std::shared_ptr<PLAnnotation>> const& annotations();
    // What a tap on a row does.
    void selectChapter(size_t index);
    void selectAnnotation(size_t index);
    // How many times the list was redrawn (reloads and theme changes).
    int64_t redrawCount() const { return m_redrawCount; }

    void loadView() override;
    void viewWillTransitionToSizeWithTransitionCoordinator(OsSize, std::shared_ptr<OsViewControllerTransitionCoordinator> const&) override;

protected:
    RDTOCViewController() = default;
    void redraw();
    void fetchIfNeeded();

private:
    int64_t m_tocContentType { 0 };
    std::shared_ptr<EngagementManager> m_eventEngagement;
    bool m_vertical { false };
    bool m_shouldIgnoreViewLayoutUpdates { false };
    std::shared_ptr<QXJTheme> m_theme;
    std::weak_ptr<RDTOCViewControllerDelegate> m_directoryDelegate;
    bool m_fetched { false };
    std::vector<RDTOCChapter> m_chapters;
    std::vector<std::shared_ptr<PLAnnotation>> m_annotations;
    std::shared_ptr<OsDeclHostingView> m_listView;
    int64_t m_redrawCount { 0 };
};
