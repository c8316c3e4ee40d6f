#pragma once

#include "OsCollectionView.h"
#include "OsColor.h"
#include "OsLabel.h"
#include "OsScrollView.h"
#include "OsTableViewDragDrop.h"
#include "OsViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class OsButton;
class OsImageView;
class OsTableView;

// Raw values are the platform's.
enum class OsTableViewStyle : int64_t { Plain = 0, Grouped = 1, InsetGrouped = 2 };
enum class OsTableViewCellStyle : int64_t { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class OsTableViewCellAccessoryType : int64_t { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3, DetailButton = 4 };
enum class OsTableViewCellSelectionStyle : int64_t { None = 0, Blue = 1, Gray = 2, Default = 3 };
enum class OsTableViewCellEditingStyle : int64_t { None = 0, Delete = 1, Insert = 2 };
enum class OsTableViewCellSeparatorStyle : int64_t { None = 0, SingleLine = 1 };
enum class OsTableViewRowAnimation : int64_t { Fade = 0, Right = 1, Left = 2, Top = 3, Bottom = 4, None = 5, Middle = 6, Automatic = 100 };
enum class OsTableViewScrollPosition : int64_t { None = 0, Top = 1, Middle = 2, Bottom = 3 };

// Cell state bits told to willTransitionToState / didTransitionToState.
using OsTableViewCellStateMask = uint64_t;
inline constexpr OsTableViewCellStateMask OsTableViewCellStateDefaultMask = 0;
inline constexpr OsTableViewCellStateMask OsTableViewCellStateShowingEditControlMask = 1 << 0;
inline constexpr OsTableViewCellStateMask OsTableViewCellStateShowingDeleteConfirmationMask = 1 << 1;

// Heights: automatic asks the cell (or header) for its fitting height.
inline constexpr double OsTableViewAutomaticDimension = -1;

// The control at a row's leading edge in edit mode: a red minus (delete) or
// a green plus (insert).
class OsTableViewCellEditControl : public OsView {
public:
    static std::shared_ptr<OsTableViewCellEditControl> create(OsTableViewCellEditingStyle);
    OsTableViewCellEditingStyle editingStyle() const { return m_style; }
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;

private:
    explicit OsTableViewCellEditControl(OsTableViewCellEditingStyle style) : OsView({ 0, 0, 44, 44 }), m_style(style) { }
    OsTableViewCellEditingStyle m_style;
};

// The grip at a row's trailing edge in edit mode that drags the row to
// another place.
class OsTableViewCellReorderControl : public OsView {
public:
    static std::shared_ptr<OsTableViewCellReorderControl> create();
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;

private:
    OsTableViewCellReorderControl() : OsView({ 0, 0, 44, 44 }) { }
};

// One row of a table: a content view (with the style's labels and image
// view, made on first use), an accessory, selection and highlight, and in
// edit mode the edit and reorder controls.
class OsTableViewCell : public OsView {
public:
    static std::shared_ptr<OsTableViewCell> create(OsTableViewCellStyle style = OsTableViewCellStyle::Default, std::string reuseIdentifier = {});
    std::string const& reuseIdentifier() const { return m_reuseIdentifier; }
    OsTableViewCellStyle style() const { return m_style; }
    std::shared_ptr<OsView> contentView() const { return m_contentView; }
    // The style's views, made on first use (no detail label in the default
    // style).
    virtual std::shared_ptr<OsLabel> textLabel();
    virtual std::shared_ptr<OsLabel> detailTextLabel();
    virtual std::shared_ptr<OsImageView> imageView();

    OsTableViewCellAccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(OsTableViewCellAccessoryType);
    std::shared_ptr<OsView> accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<OsView>);
    OsTableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(OsTableViewCellSelectionStyle style) { m_selectionStyle = style; }
    std::shared_ptr<OsView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<OsView>);
    std::shared_ptr<OsView> selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(std::shared_ptr<OsView>);
    OsEdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(OsEdgeInsets insets) { m_separatorInset = insets; }
    int64_t indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int64_t level) { m_indentationLevel = level; setNeedsLayout(); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    bool showsReorderControl() const { return m_showsReorderControl; }
    void setShowsReorderControl(bool value) { m_showsReorderControl = value; setNeedsLayout(); }
    bool showingDeleteConfirmation() const { return m_stateMask & OsTableViewCellStateShowingDeleteConfirmationMask; }
    // The editing style the table gave this row.
    OsTableViewCellEditingStyle editingStyle() const { return m_editingStyle; }

    virtual void prepareForReuse();
    virtual void willTransitionToState(OsTableViewCellStateMask) { }
    virtual void didTransitionToState(OsTableViewCellStateMask) { }

    void layoutSubviews() override;
    OsSize sizeThatFits(OsSize) const override;
    void appendDumpAttributes(std::string&) const override;

protected:
    OsTableViewCell(OsTableViewCellStyle style, std::string reuseIdentifier);
    void setUpCell();

private:
    friend class OsTableView;
    void setStateMask(OsTableViewCellStateMask);
    void setEditingStyle(OsTableViewCellEditingStyle, bool canMove);
    void updateSelectionLook();
    void showDeleteConfirmation(std::function<void()> onDelete);
    void hideDeleteConfirmation();

    std::string m_reuseIdentifier;
    OsTableViewCellStyle m_style { OsTableViewCellStyle::Default };
    std::shared_ptr<OsView> m_contentView;
    std::shared_ptr<OsLabel> m_textLabel;
    std::shared_ptr<OsLabel> m_detailTextLabel;
    std::shared_ptr<OsImageView> m_imageView;
    OsTableViewCellAccessoryType m_accessoryType { OsTableViewCellAccessoryType::None };
    std::shared_ptr<OsView> m_accessoryView;
    std::shared_ptr<OsView> m_standardAccessory;
    OsTableViewCellSelectionStyle m_selectionStyle { OsTableViewCellSelectionStyle::Default };
    std::shared_ptr<OsView> m_backgroundView;
    std::shared_ptr<OsView> m_selectedBackgroundView;
    OsEdgeInsets m_separatorInset { 0, 16, 0, 0 };
    int64_t m_indentationLevel { 0 };
    bool m_selected { false };
    bool m_highlighted { false };
    bool m_editing { false };
    bool m_showsReorderControl { false };
    bool m_canMove { false };
    OsTableViewCellEditingStyle m_editingStyle { OsTableViewCellEditingStyle::None };
    OsTableViewCellStateMask m_stateMask { OsTableViewCellStateDefaultMask };
    std::shared_ptr<OsTableViewCellEditControl> m_editControl;
    std::shared_ptr<OsTableViewCellReorderControl> m_reorderControl;
    std::shared_ptr<OsButton> m_deleteConfirmation;
    // Swipe actions shown at the trailing edge.
    std::shared_ptr<OsView> m_swipeActionsView;
};

// A section's header or footer view, reusable.
class OsTableViewHeaderFooterView : public OsView {
public:
    static std::shared_ptr<OsTableViewHeaderFooterView> create(std::string reuseIdentifier = {});
    std::string const& reuseIdentifier() const { return m_reuseIdentifier; }
    std::shared_ptr<OsView> contentView() const { return m_contentView; }
    std::shared_ptr<OsLabel> textLabel();
    std::shared_ptr<OsView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<OsView>);
    virtual void prepareForReuse() { }
    void layoutSubviews() override;

protected:
    explicit OsTableViewHeaderFooterView(std::string reuseIdentifier);
    void setUpHeaderFooter();

private:
    friend class OsTableView;
    std::string m_reuseIdentifier;
    std::shared_ptr<OsView> m_contentView;
    std::shared_ptr<OsLabel> m_textLabel;
    std::shared_ptr<OsView> m_backgroundView;
};

// Raw values are the platform's.
enum class OsContextualActionStyle : int64_t { Normal = 0, Destructive = 1 };

// An action shown when a row is swiped. Its handler gets a completion to
// call with whether the action was performed (true closes the actions).
class OsContextualAction : public OsObject {
public:
    using Completion = std::function<void(bool actionPerformed)>;
    using Handler = std::function<void(OsContextualAction&, OsView& sourceView, Completion)>;
    static std::shared_ptr<OsContextualAction> contextualActionWithStyle(OsContextualActionStyle, std::optional<std::string> title, Handler);
    OsContextualActionStyle style() const { return m_style; }
    std::optional<std::string> const& title() const { return m_title; }
    void setTitle(std::optional<std::string> title) { m_title = std::move(title); }
    // Unset: red for destructive actions, grey for the others.
    OsColor backgroundColor() const;
    void setBackgroundColor(std::optional<OsColor> color) { m_backgroundColor = std::move(color); }
    std::string const& imageName() const { return m_imageName; }
    void setImageName(std::string name) { m_imageName = std::move(name); }
    Handler const& handler() const { return m_handler; }

private:
    OsContextualAction() = default;
    OsContextualActionStyle m_style { OsContextualActionStyle::Normal };
    std::optional<std::string> m_title;
    std::optional<OsColor> m_backgroundColor;
    std::string m_imageName;
    Handler m_handler;
};

class OsSwipeActionsConfiguration : public OsObject {
public:
    static std::shared_ptr<OsSwipeActionsConfiguration> configurationWithActions(std::vector<std::shared_ptr<OsContextualAction>>);
    std::vector<std::shared_ptr<OsContextualAction>> const& actions() const { return m_actions; }
    // A swipe across most of the row performs the first action.
    bool performsFirstActionWithFullSwipe() const { return m_performsFirstActionWithFullSwipe; }
    void setPerformsFirstActionWithFullSwipe(bool value) { m_performsFirstActionWithFullSwipe = value; }

private:
    OsSwipeActionsConfiguration() = default;
    std::vector<std::shared_ptr<OsContextualAction>> m_actions;
    bool m_performsFirstActionWithFullSwipe { true };
};

class OsTableViewDataSource {
public:
    virtual ~OsTableViewDataSource() = default;
    virtual int64_t numberOfSectionsInTableView(OsTableView&) { return 1; }
    virtual int64_t tableViewNumberOfRowsInSection(OsTableView&, int64_t section) = 0;
    virtual std::shared_ptr<OsTableViewCell> tableViewCellForRowAtIndexPath(OsTableView&, OsIndexPath) = 0;
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(OsTableView&, int64_t) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(OsTableView&, int64_t) { return std::nullopt; }
    // Editing: empty answers mean "not implemented" (every row may be
    // edited; rows move only when moveRow is implemented).
    virtual std::optional<bool> tableViewCanEditRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<bool> tableViewCanMoveRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual bool respondsToCommitEditingStyle() const { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(OsTableView&, OsTableViewCellEditingStyle, OsIndexPath) { }
    virtual bool respondsToMoveRow() const { return false; }
    virtual void tableViewMoveRowAtIndexPathToIndexPath(OsTableView&, OsIndexPath from, OsIndexPath to) { }
    // The section index down the trailing edge; the section a title leads
    // to (OsNotFound: none).
    virtual std::vector<std::string> sectionIndexTitlesForTableView(OsTableView&) { return {}; }
    virtual int64_t tableViewSectionForSectionIndexTitleAtIndex(OsTableView&, std::string const& title, int64_t index) { return index; }
};

class OsTableViewDelegate : public OsScrollViewDelegate {
public:
    // Heights; empty answers keep the table's own.
    virtual std::optional<double> tableViewHeightForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<double> tableViewEstimatedHeightForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForHeaderInSection(OsTableView&, int64_t) { return std::nullopt; }
    virtual std::optional<double> tableViewHeightForFooterInSection(OsTableView&, int64_t) { return std::nullopt; }
    virtual std::shared_ptr<OsView> tableViewViewForHeaderInSection(OsTableView&, int64_t) { return nullptr; }
    virtual std::shared_ptr<OsView> tableViewViewForFooterInSection(OsTableView&, int64_t) { return nullptr; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(OsTableView&, OsTableViewCell&, OsIndexPath) { }
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(OsTableView&, OsTableViewCell&, OsIndexPath) { }
    // Selection. willSelect may answer another row or none (outer empty:
    // not implemented, the proposed row is selected).
    virtual bool tableViewShouldHighlightRowAtIndexPath(OsTableView&, OsIndexPath) { return true; }
    virtual void tableViewDidHighlightRowAtIndexPath(OsTableView&, OsIndexPath) { }
    virtual void tableViewDidUnhighlightRowAtIndexPath(OsTableView&, OsIndexPath) { }
    virtual std::optional<std::optional<OsIndexPath>> tableViewWillSelectRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual void tableViewDidSelectRowAtIndexPath(OsTableView&, OsIndexPath) { }
    virtual std::optional<std::optional<OsIndexPath>> tableViewWillDeselectRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual void tableViewDidDeselectRowAtIndexPath(OsTableView&, OsIndexPath) { }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(OsTableView&, OsIndexPath) { }
    // Editing. Empty: delete for editable rows.
    virtual std::optional<OsTableViewCellEditingStyle> tableViewEditingStyleForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual void tableViewWillBeginEditingRowAtIndexPath(OsTableView&, OsIndexPath) { }
    virtual void tableViewDidEndEditingRowAtIndexPath(OsTableView&, std::optional<OsIndexPath>) { }
    // Swipe actions. Outer empty: not implemented (a delete action when the
    // row's style is delete and the data source commits edits); a null
    // configuration: no actions.
    virtual std::optional<std::shared_ptr<OsSwipeActionsConfiguration>> tableViewTrailingSwipeActionsConfigurationForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    virtual std::optional<std::shared_ptr<OsSwipeActionsConfiguration>> tableViewLeadingSwipeActionsConfigurationForRowAtIndexPath(OsTableView&, OsIndexPath) { return std::nullopt; }
    // Reordering: where a row dragged to the proposed place goes.
    virtual std::optional<OsIndexPath> tableViewTargetIndexPathForMoveFromRowAtIndexPathToProposedIndexPath(OsTableView&, OsIndexPath from, OsIndexPath proposed) { return std::nullopt; }
    // Whether a row of a spring-loaded table opens when a drag hovers on it.
    virtual bool tableViewShouldSpringLoadRowAtIndexPathWithContext(OsTableView&, OsIndexPath, OsSpringLoadedInteractionContext&) { return true; }
};

enum class OsTableViewError : int64_t { InconsistentUpdate = 1 };

// Rows in sections from a data source, stacked top to bottom with section
// headers and footers, in a scroll view. Only rows near the visible area
// have cells; cells scrolled away go back to their reuse queue. Taps select
// through the delegate; in edit mode rows show edit controls (delete with a
// confirmation, insert) and reorder controls; swiping a row sideways shows
// its swipe actions.
class OsTableView : public OsScrollView {
public:
    static std::shared_ptr<OsTableView> create(OsRect frame = OsRectZero, OsTableViewStyle style = OsTableViewStyle::Plain);
    ~OsTableView() override;
    static constexpr double defaultRowHeight = 44;
    static constexpr double swipeActionWidth = 74;

    OsTableViewStyle style() const { return m_style; }
    std::shared_ptr<OsTableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<OsTableViewDataSource>);
    std::shared_ptr<OsTableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OsTableViewDelegate>);

    // Heights: rowHeight may be OsTableViewAutomaticDimension.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double);
    double estimatedRowHeight() const { return m_estimatedRowHeight; }
    void setEstimatedRowHeight(double value) { m_estimatedRowHeight = value; }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double);
    std::shared_ptr<OsView> tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<OsView>);
    std::shared_ptr<OsView> tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<OsView>);
    std::shared_ptr<OsView> backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<OsView>);
    OsTableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(OsTableViewCellSeparatorStyle style) { m_separatorStyle = style; setNeedsDisplay(); }
    std::optional<OsColor> separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(std::optional<OsColor> color) { m_separatorColor = std::move(color); setNeedsDisplay(); }
    OsEdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(OsEdgeInsets insets) { m_separatorInset = insets; setNeedsDisplay(); }

    // Reuse.
    using CellFactory = std::function<std::shared_ptr<OsTableViewCell>()>;
    using HeaderFooterFactory = std::function<std::shared_ptr<OsTableViewHeaderFooterView>()>;
    void registerCell(std::string const& reuseIdentifier, CellFactory);
    void registerHeaderFooterView(std::string const& reuseIdentifier, HeaderFooterFactory);
    // A free cell of the identifier, else a new one from its registered
    // factory; null when neither exists.
    std::shared_ptr<OsTableViewCell> dequeueReusableCellWithIdentifier(std::string const& reuseIdentifier);
    // Always a cell: without a registration, a default-style cell.
    std::shared_ptr<OsTableViewCell> dequeueReusableCellWithIdentifier(std::string const& reuseIdentifier, OsIndexPath);
    std::shared_ptr<OsTableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(std::string const& reuseIdentifier);

    // Data and updates.
    int64_t numberOfSections() const { return int64_t(m_counts.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    void reloadData();
    // Checked against the data source's new counts; an inconsistent batch is
    // refused with an error naming the section, and the table keeps showing
    // the old data. The completion runs once, after the change.
    OsStatus performBatchUpdates(OsCollectionViewUpdates const&, std::function<void(bool finished)> completion = {});
    OsStatus insertRowsAtIndexPaths(std::vector<OsIndexPath> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);
    OsStatus deleteRowsAtIndexPaths(std::vector<OsIndexPath> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);
    OsStatus reloadRowsAtIndexPaths(std::vector<OsIndexPath> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);
    OsStatus moveRowAtIndexPath(OsIndexPath from, OsIndexPath to);
    OsStatus insertSections(std::vector<int64_t> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);
    OsStatus deleteSections(std::vector<int64_t> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);
    OsStatus reloadSections(std::vector<int64_t> const&, OsTableViewRowAnimation = OsTableViewRowAnimation::Automatic);

    // Geometry and visible rows.
    OsRect rectForRowAtIndexPath(OsIndexPath) const;
    OsRect rectForSection(int64_t) const;
    OsRect rectForHeaderInSection(int64_t) const;
    OsRect rectForFooterInSection(int64_t) const;
    std::optional<OsIndexPath> indexPathForRowAtPoint(OsPoint) const;
    std::optional<OsIndexPath> indexPathForCell(OsTableViewCell const&) const;
    std::shared_ptr<OsTableViewCell> cellForRowAtIndexPath(OsIndexPath) const;
    std::vector<std::shared_ptr<OsTableViewCell>> visibleCells() const;
    std::vector<OsIndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<OsView> headerViewForSection(int64_t) const;
    std::shared_ptr<OsView> footerViewForSection(int64_t) const;
    void scrollToRowAtIndexPath(OsIndexPath, OsTableViewScrollPosition, bool animated);

    // Selection.
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool value) { m_allowsSelection = value; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool value) { m_allowsMultipleSelection = value; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool value) { m_allowsSelectionDuringEditing = value; }
    bool allowsMultipleSelectionDuringEditing() const { return m_allowsMultipleSelectionDuringEditing; }
    void setAllowsMultipleSelectionDuringEditing(bool value) { m_allowsMultipleSelectionDuringEditing = value; }
    std::optional<OsIndexPath> indexPathForSelectedRow() const;
    std::vector<OsIndexPath> indexPathsForSelectedRows() const { return { m_selected.begin(), m_selected.end() }; }
    void selectRowAtIndexPath(std::optional<OsIndexPath>, bool animated, OsTableViewScrollPosition);
    void deselectRowAtIndexPath(OsIndexPath, bool animated);

    // Editing.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    // Swipe actions of a row: shown as if swiped, performed as if tapped.
    bool showSwipeActionsForRowAtIndexPath(OsIndexPath, bool leading = false);
    bool performSwipeActionWithTitle(std::string const& title);
    void hideSwipeActions();
    std::optional<OsIndexPath> indexPathOfRowShowingSwipeActions() const { return m_swipedRow; }
    // A row's reorder control dragged to the row at the point (in the
    // table), as the user does.
    bool moveRowByReorderControl(OsIndexPath from, OsPoint to);

    // Drag and drop: rows are picked up by a pointer pressed and moved (or a
    // finger held, then moved) and dropped on rows of any table with a drop
    // delegate in the window.
    std::shared_ptr<OsTableViewDragDelegate> dragDelegate() const { return m_dragDelegate.lock(); }
    void setDragDelegate(std::weak_ptr<OsTableViewDragDelegate>);
    std::shared_ptr<OsTableViewDropDelegate> dropDelegate() const { return m_dropDelegate.lock(); }
    void setDropDelegate(std::weak_ptr<OsTableViewDropDelegate>);
    bool dragInteractionEnabled() const { return m_dragInteractionEnabled; }
    void setDragInteractionEnabled(bool enabled) { m_dragInteractionEnabled = enabled; }
    bool hasActiveDrag() const;
    bool hasActiveDrop() const;
    // A spring-loaded table opens (selects) a row that a drag hovers on for
    // springLoadingDelay seconds.
    bool isSpringLoaded() const { return m_springLoaded; }
    void setSpringLoaded(bool springLoaded) { m_springLoaded = springLoaded; }
    static constexpr double springLoadingDelay = 0.75;

    // The section index titles shown, and a touch on one of them.
    std::vector<std::string> const& sectionIndexTitles() const { return m_sectionIndexTitles; }
    void touchSectionIndexTitleAtIndex(int64_t index);

    void layoutSubviews() override;
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;
    bool gestureRecognizerShouldBegin(OsGestureRecognizer&) override;
    void appendDumpAttributes(std::string&) const override;

protected:
    OsTableView(OsRect frame, OsTableViewStyle style);
    void didScroll() override;

private:
    struct SectionGeometry {
        double top { 0 };
        double headerHeight { 0 };
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double footerTop { 0 };
        double footerHeight { 0 };
        double bottom { 0 };
    };
    void countRows();
    void computeGeometryIfNeeded() const;
    double heightForRow(OsIndexPath) const;
    double heightForHeader(int64_t) const;
    double heightForFooter(int64_t) const;
    void updateVisibleRows();
    void configureEditing(OsTableViewCell&, OsIndexPath);
    bool canEditRow(OsIndexPath);
    bool canMoveRow(OsIndexPath);
    OsTableViewCellEditingStyle editingStyleForRow(OsIndexPath);
    void enqueueCell(std::shared_ptr<OsTableViewCell> const&);
    void handleTap(OsPoint);
    void handleSwipePan();
    void userSelect(OsIndexPath);
    void commitEditingStyle(OsTableViewCellEditingStyle, OsIndexPath);
    std::shared_ptr<OsSwipeActionsConfiguration> swipeConfigurationForRow(OsIndexPath, bool leading);
    void performSwipeAction(std::shared_ptr<OsContextualAction> const&);
    bool multipleSelectionNow() const { return m_editing ? m_allowsMultipleSelectionDuringEditing : m_allowsMultipleSelection; }
    void updateSectionIndex();
    void invalidateGeometry();
    // A row dropped at the point (in the table) by a drag of its own table.
    bool moveRowByDrag(OsIndexPath from, OsPoint to);
    friend class OsTableViewDragController;

    OsTableViewStyle m_style;
    std::weak_ptr<OsTableViewDataSource> m_dataSource;
    std::weak_ptr<OsTableViewDelegate> m_delegate;
    double m_rowHeight { defaultRowHeight };
    double m_estimatedRowHeight { OsTableViewAutomaticDimension };
    double m_sectionHeaderHeight { OsTableViewAutomaticDimension };
    double m_sectionFooterHeight { OsTableViewAutomaticDimension };
    std::shared_ptr<OsView> m_tableHeaderView;
    std::shared_ptr<OsView> m_tableFooterView;
    std::shared_ptr<OsView> m_backgroundView;
    OsTableViewCellSeparatorStyle m_separatorStyle { OsTableViewCellSeparatorStyle::SingleLine };
    std::optional<OsColor> m_separatorColor;
    OsEdgeInsets m_separatorInset { 0, 16, 0, 0 };
    std::map<std::string, CellFactory> m_cellFactories;
    std::map<std::string, HeaderFooterFactory> m_headerFooterFactories;
    std::map<std::string, std::vector<std::shared_ptr<OsTableViewCell>>> m_cellQueues;
    std::map<std::string, std::vector<std::shared_ptr<OsTableViewHeaderFooterView>>> m_headerFooterQueues;
    std::map<OsIndexPath, std::shared_ptr<OsTableViewCell>> m_visibleCells;
    std::map<int64_t, std::shared_ptr<OsView>> m_visibleHeaders;
    std::map<int64_t, std::shared_ptr<OsView>> m_visibleFooters;
    std::vector<int64_t> m_counts;
    bool m_countsValid { false };
    mutable bool m_geometryValid { false };
    mutable std::vector<SectionGeometry> m_geometry;
    mutable double m_contentHeight { 0 };
    std::set<OsIndexPath> m_selected;
    bool m_allowsSelection { true };
    bool m_allowsMultipleSelection { false };
    bool m_allowsSelectionDuringEditing { false };
    bool m_allowsMultipleSelectionDuringEditing { false };
    bool m_editing { false };
    std::optional<OsIndexPath> m_swipedRow;
    bool m_swipedLeading { false };
    std::shared_ptr<OsSwipeActionsConfiguration> m_swipeConfiguration;
    std::optional<OsIndexPath> m_panRow;
    std::vector<std::string> m_sectionIndexTitles;
    std::shared_ptr<OsView> m_sectionIndexView;
    std::shared_ptr<class OsTapGestureRecognizer> m_tap;
    std::shared_ptr<class OsPanGestureRecognizer> m_swipePan;
    std::weak_ptr<OsTableViewDragDelegate> m_dragDelegate;
    std::weak_ptr<OsTableViewDropDelegate> m_dropDelegate;
    bool m_dragInteractionEnabled { true };
    bool m_springLoaded { false };
    std::shared_ptr<OsTableViewDragController> m_dragController;
};

// A view controller whose view is a table, its data source and delegate.
class OsTableViewController : public OsViewController, public OsTableViewDataSource, public OsTableViewDelegate {
public:
    static std::shared_ptr<OsTableViewController> create(OsTableViewStyle style = OsTableViewStyle::Plain);
    std::shared_ptr<OsTableView> tableView();
    void setTableView(std::shared_ptr<OsTableView>);
    OsTableViewStyle tableViewStyle() const { return m_style; }
    // True: the selection is cleared when the view appears again.
    bool clearsSelectionOnViewWillAppear() const { return m_clearsSelectionOnViewWillAppear; }
    void setClearsSelectionOnViewWillAppear(bool value) { m_clearsSelectionOnViewWillAppear = value; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    int64_t tableViewNumberOfRowsInSection(OsTableView&, int64_t) override { return 0; }
    std::shared_ptr<OsTableViewCell> tableViewCellForRowAtIndexPath(OsTableView&, OsIndexPath) override;

protected:
    explicit OsTableViewController(OsTableViewStyle style) : m_style(style) { }

private:
    OsTableViewStyle m_style;
    bool m_clearsSelectionOnViewWillAppear { true };
};
