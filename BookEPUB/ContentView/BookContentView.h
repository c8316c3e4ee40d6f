#pragma once

#include "OsDeclView.h"
#include "OsImage.h"
#include "OsTraitCollection.h"
#include "OsViewController.h"

#include <memory>
#include <optional>

class OsView;

// Boxes through which the reader reaches the live content without keeping
// it alive.
class PlatformViewProvider {
public:
    std::weak_ptr<OsView> view;
};

class ViewControllerProvider {
public:
    std::weak_ptr<OsViewController> viewController;
};

// The page-turn machinery says through this when the content must be shown
// as a still picture, so that rebuilding the reader's screen mid-turn never
// moves the live content between parents.
class BookContentSnapshotDelegate {
public:
    virtual ~BookContentSnapshotDelegate() = default;
    virtual bool isPreparingPageTurn() const = 0;
    virtual std::shared_ptr<ViewControllerProvider> contentViewControllerProvider() const = 0;
    virtual void setContentViewControllerProvider(std::shared_ptr<ViewControllerProvider>) = 0;
};

// Shows a still picture of another view controller's view, taken when its
// own view loads.
class SnapshotViewController : public OsViewController {
public:
    static std::shared_ptr<SnapshotViewController> create(std::weak_ptr<OsViewController> viewController);
    std::shared_ptr<OsView> snapshotView() const { return m_snapshotView; }
    std::shared_ptr<OsViewController> viewController() const { return m_viewController.lock(); }
    void viewDidLoad() override;
    std::string className() const override { return "SnapshotViewController"; }

private:
    SnapshotViewController() = default;
    std::shared_ptr<OsView> m_snapshotView;
    std::weak_ptr<OsViewController> m_viewController;
};

// A picture of the view and its subviews at the screen's scale; none for a
// view of no size.
std::optional<OsImage> be_renderedImage(OsView const&);

// The declarative view that hosts the book's content view controller in the
// reader's screen.
struct BookContentView {
    BookContentView(std::weak_ptr<OsViewController> contentViewController, std::weak_ptr<BookContentSnapshotDelegate> snapshotDelegate,
        OsUserInterfaceStyle userInterfaceStyle, std::shared_ptr<PlatformViewProvider> contentViewProxy);

    // Asked once for the view controller to host: the live content, a still
    // picture of it while a page turn is being prepared, or an empty one when
    // the content has gone.
    std::shared_ptr<OsViewController> makeViewController() const;
    // After the make step and at every re-evaluation.
    void updateViewController(OsViewController&) const;
    OsDeclView body() const;

    std::weak_ptr<OsViewController> contentViewController;
    std::shared_ptr<PlatformViewProvider> contentViewProxy;
    std::weak_ptr<BookContentSnapshotDelegate> snapshotDelegate;
    OsUserInterfaceStyle userInterfaceStyle;
};
