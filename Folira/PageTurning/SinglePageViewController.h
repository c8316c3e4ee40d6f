#pragma once

#include "OsAnyCancellable.h"
#include "OsColor.h"
#include "OsGeometry.h"
#include "OsPublisher.h"
#include "OsViewController.h"
#include "PageCurlViewModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One page of the curl mode. It never renders book content: it shows a
// snapshot of the live content, or a view onto the live content, that the
// curl controller gives it, and is transparent between curls so the live
// content beneath shows.
class SinglePageViewController : public OsViewController {
public:
    using CurlHappenedPublisher = OsPublisher<std::vector<std::shared_ptr<SinglePageViewController>>>;
    static std::shared_ptr<SinglePageViewController> create(OsColor pageBackgroundColor, CurlHappenedPublisher curlHappened);

    OsRect contentRect;
    OsSize columnSize;
    OsColor pageBackgroundColor { OsColor::whiteColor() };
    std::shared_ptr<PageCurlViewModel> viewModel { PageCurlViewModel::create() };
    std::shared_ptr<OsView> const& contentView() const { return m_contentView; }

    void viewDidLoad() override;
    void install(std::shared_ptr<OsView> const&);
    void updateView();
    void curlBegan();
    void curlEnded(bool live);
    std::string description() const;
    std::string className() const override { return "SinglePageViewController"; }

private:
    SinglePageViewController() = default;
    std::shared_ptr<OsView> m_contentView;
    std::optional<OsAnyCancellable> m_curlSubscription;
};
