#pragma once

#include "BookContentAdornmentState.h"
#include "BookContentHighlightsControlling.h"
#include "ContentLoading.h"
#include "OsAnyCancellable.h"
#include "OsLog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookContentLayoutController;
class BookPaginationEntity;
class HighlightPaginationEntity;
class LocationProviding;
class OsViewController;
class PageNumberProviding;
class Paginating;
class SelectionHighlighting;

// The events of page adornments (highlights, notes) that the content
// presenter answers; the accessory controller only passes the handler on.
class BookContentAccessoryAdornmentEventHandling {
public:
    virtual ~BookContentAccessoryAdornmentEventHandling() = default;
    // The content edit menu at a stored annotation's range.
    virtual void showEditMenuForLocation(std::string const& cfiLocation) { }
    virtual bool canCopy(HighlightPaginationEntity const&) const { return false; }
    virtual void copy(HighlightPaginationEntity const&) { }
    virtual bool canLookup(HighlightPaginationEntity const&) const { return false; }
    virtual void lookUp(HighlightPaginationEntity const&) { }
    virtual bool canTranslate(HighlightPaginationEntity const&) const { return false; }
    virtual void translate(HighlightPaginationEntity const&) { }
    virtual void search(HighlightPaginationEntity const&) { }
    virtual bool canShareHighlight() const { return false; }
    virtual void share(HighlightPaginationEntity const&) { }
    virtual void remove(HighlightPaginationEntity const&) { }
};

// One document's adornment controller: draws from the state it is given
// and answers whether it took a tap.
class BookContentAccessoryAdornmentControlling {
public:
    virtual ~BookContentAccessoryAdornmentControlling() = default;
    virtual BookContentAdornmentState const& adornmentState() const = 0;
    virtual void setAdornmentState(BookContentAdornmentState) = 0;
    virtual bool handleTapInContainerView(UIRelativePoint const&, std::shared_ptr<OsViewController> const& presentingViewController,
        bool isWithinContent) = 0;
};

// A document's highlight controller: an adornment controller that the
// presenter also asks about highlights.
class BookContentHighlightAdornmentControlling : public BookContentAccessoryAdornmentControlling, public BookContentHighlightsControlling { };

// Where the accessibility adornments send their values: the visible loader
// of the document.
class BookContentAccessoryAccessibilityHandling {
public:
    virtual ~BookContentAccessoryAccessibilityHandling() = default;
    virtual void applyToAccessibility(int64_t ordinal, ContentLoadingAccessibilityKeys const&) = 0;
};

// Makes the adornment controllers of a document; each may answer none (the
// services it needs are gone).
class BookContentAccessoryAdornmentFactory {
public:
    virtual ~BookContentAccessoryAdornmentFactory() = default;
    virtual std::shared_ptr<BookContentHighlightAdornmentControlling> makeHighlightsController(int64_t ordinal,
        std::shared_ptr<Paginating> const&, std::shared_ptr<BookContentLayoutController> const&,
        std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler, BookContentAdornmentState const&)
        = 0;
    virtual std::shared_ptr<BookContentAccessoryAdornmentControlling> makeNotesController(int64_t ordinal, std::shared_ptr<Paginating> const&,
        std::shared_ptr<BookContentLayoutController> const&, std::shared_ptr<BookContentAccessoryAdornmentEventHandling> const& eventHandler,
        BookContentAdornmentState const&)
        = 0;
    virtual std::shared_ptr<BookContentAccessoryAdornmentControlling> makeAccessibilityController(int64_t ordinal,
        std::shared_ptr<Paginating> const&, std::shared_ptr<BookContentLayoutController> const&, BookContentAdornmentState const&,
        std::shared_ptr<PageNumberProviding> const&, std::shared_ptr<BookContentAccessoryAccessibilityHandling> const&)
        = 0;
};

// The adornments of the shown documents: follows the visible content, the
// current location and the selection highlights, computes each shown
// document's adornment state and keeps one set of adornment controllers per
// document that has one. Main thread only.
class BookContentAccessoryController : public BookContentAccessoryAccessibilityHandling,
                                       public std::enable_shared_from_this<BookContentAccessoryController> {
public:
    struct Dependencies {
        std::weak_ptr<LocationProviding> currentLocationProvider;
        std::weak_ptr<BookContentLayoutController> contentLayoutController;
        std::weak_ptr<Paginating> paginatingService;
        std::weak_ptr<BookContentAccessoryAdornmentFactory> accessoryAdornmentFactory;
        std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler;
        std::weak_ptr<SelectionHighlighting> selectionHighlightController;
    };
    struct State {
        std::map<int64_t, BookContentAdornmentState> adornmentStates;
        bool operator==(State const&) const = default;
    };
    // A document's controllers, in the order highlight, note, accessibility.
    struct ControllerSet {
        std::shared_ptr<BookContentHighlightAdornmentControlling> highlight;
        std::shared_ptr<BookContentAccessoryAdornmentControlling> note;
        std::shared_ptr<BookContentAccessoryAdornmentControlling> accessibility;
        // The present ones, in order.
        std::vector<std::shared_ptr<BookContentAccessoryAdornmentControlling>> controllers() const;
    };
    // What one reconciliation did, for tests and logs.
    struct Reconciliation {
        std::vector<int64_t> created, updated, deleted;
    };

    static std::shared_ptr<BookContentAccessoryController> create(Dependencies);

    bool handleTap(int64_t ordinal, std::shared_ptr<OsViewController> const& presentingViewController, UIRelativePoint const&,
        bool isWithinContent);
    std::shared_ptr<BookContentHighlightsControlling> highlightsController(int64_t ordinal) const;
    void applyToAccessibility(int64_t ordinal, ContentLoadingAccessibilityKeys const&) override;

    State const& state() const { return m_state; }
    std::map<int64_t, ControllerSet> const& controllerSets() const { return m_controllerSets; }
    bool isInert() const { return m_cancellables.empty(); }
    std::optional<Reconciliation> const& lastReconciliation() const { return m_lastReconciliation; }

    // The state of one combined value (visible content, location, selections).
    State makeState(std::vector<std::shared_ptr<ContentLoading>> const& visibleLoaders, PageLocation const& location,
        std::vector<SelectionInfo> const& selections, BookPaginationEntity const&) const;
    // The page location next to one, within its spread or in the adjacent
    // spread; none at the ends. Offsets other than -1, 0, +1 stop the program.
    static std::optional<PageLocation> adjacentPageLocation(PageLocation const&, int64_t offset, BookPaginationEntity const&);
    void reconcile(State);

private:
    explicit BookContentAccessoryController(Dependencies);
    void subscribe();

    Dependencies m_dependencies;
    State m_state;
    std::map<int64_t, ControllerSet> m_controllerSets;
    std::optional<Reconciliation> m_lastReconciliation;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira", "BookContentAccessoryController" };
};
