#include "AssetActivityItemProviding.h"
#include "BookReaderViewModel.h"
#include "OsDeclHostingController.h"
#include "OsLog.h"
#include "OsPassthroughSubject.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"
#include "ShareView.h"

#include <gtest/gtest.h>

namespace {
struct ShareItems : AssetActivityItemProviding {
    std::vector<AssetActivityShareType> types;
    bool hasSheet { true };
    mutable int built { 0 };
    void prepareExcerpt(std::string const&, bool, std::string const&, std::optional<std::string> const&) override { }
    std::optional<std::string> pasteboardString() const override { return std::nullopt; }
    std::shared_ptr<OsViewController> activityViewController() const override
    {
        ++built;
        return hasSheet ? OsViewController::create() : nullptr;
    }
    void setShareType(AssetActivityShareType type) override { types.push_back(type); }
};
}

TEST(ShareView, SharesTheWholeBookAndSurvivesAMissingSheet)
{
    auto items = std::make_shared<ShareItems>();
    items->setShareType(AssetActivityShareType::single);
    BookReaderViewModel::Dependencies d;
    d.assetActivityItemProvider = items;
    d.isCurlActivePublisher = OsPassthroughSubject<bool>::create()->eraseToAnyPublisher();
    d.tipStore = OsUserDefaults::create("ShareViewTips");
    auto model = BookReaderViewModel::create(d);
    ShareView view;
    view.viewModel = model;
    auto host = OsDeclHostingView::create(OsDeclView(std::make_shared<ShareView const>(view)), { 0, 0, 400, 600 });
    host->layoutIfNeeded();
    ASSERT_GE(items->types.size(), 2u);
    EXPECT_EQ(items->types.back(), AssetActivityShareType::book) << "a selection shared before does not carry over";
    EXPECT_EQ(items->built, 1);

    OsLogStore::clear();
    items->hasSheet = false;
    auto empty = OsDeclHostingView::create(OsDeclView(std::make_shared<ShareView const>(view)), { 0, 0, 400, 600 });
    empty->layoutIfNeeded();
    EXPECT_EQ(OsLogStore::find("could not create share sheet").size(), 1u);
}
