#include "BookContentHostView.h"
#include "BookThemeEntity.h"
#include "OsLayer.h"
#include "OsLog.h"

#include <gtest/gtest.h>

namespace {

std::vector<double> hostViewSpacerWidths(OsStackView& stack)
{
    std::vector<double> widths;
    for (auto const& view : stack.arrangedSubviews()) {
        if (dynamic_cast<OsLabel*>(view.get()) || dynamic_cast<RoundedContainerView*>(view.get()))
            continue;
        for (auto const& constraint : view->constraints())
            if (constraint->firstAttribute() == OsLayoutAttribute::Width)
                widths.push_back(constraint->constant());
    }
    return widths;
}

}

TEST(BookContentHostView, PageLabelRowsAndHeaders)
{
    struct Case {
        int64_t count;
        bool separate;
        size_t labels;
        std::vector<double> spacers;
        bool singleHeader;
    };
    Case const cases[] = {
        { 2, false, 1, { 0, 0 }, true },
        { 2, true, 2, { 20, 20, 20 }, false },
        { 0, true, 0, {}, false },
    };
    for (auto const& c : cases) {
        auto host = BookContentHostView::create("Test", std::string("A Title"));
        if (c.count == 0)
            host->configurePageLabels(1, true, 20); // rebuilt from one capsule down to none
        host->configurePageLabels(c.count, c.separate, 20);
        EXPECT_EQ(host->pageLabels().size(), c.labels) << c.count << c.separate;
        auto widths = hostViewSpacerWidths(*host->pageLabelContainerView());
        if (c.count == 0)
            EXPECT_EQ(widths, std::vector<double> { 0 });
        else
            EXPECT_EQ(widths, c.spacers) << c.count << c.separate;
        EXPECT_EQ(host->singleHeaderLabel() != nullptr, c.singleHeader);
        if (c.singleHeader)
            EXPECT_EQ(host->singleHeaderLabel()->superview().get(), host.get());
    }

    // The same effective count again rebuilds nothing, whatever the gutter.
    auto host = BookContentHostView::create("Test", std::string("A Title"));
    host->configurePageLabels(2, true, 20);
    auto first = host->pageLabels();
    OsLogStore::clear();
    host->configurePageLabels(2, true, 40);
    EXPECT_EQ(host->pageLabels(), first);
    EXPECT_TRUE(OsLogStore::find("Regenerating page labels").empty());
    EXPECT_EQ(hostViewSpacerWidths(*host->pageLabelContainerView()), (std::vector<double> { 20, 20, 20 }));

    // Without a title there are never header labels.
    auto untitled = BookContentHostView::create("CompositeSnapshot", std::nullopt);
    untitled->configurePageLabels(2, true, 20);
    EXPECT_TRUE(untitled->headerLabels().empty());
    EXPECT_EQ(untitled->singleHeaderLabel(), nullptr);
}

TEST(BookContentHostView, InsetsAndContentView)
{
    auto host = BookContentHostView::create("Test", std::nullopt);
    host->setContentBottomInset(10);
    host->setPageLabelBottomInset(10);
    EXPECT_EQ(host->pageBottomConstraint()->constant(), -10);
    auto content = OsView::create();
    host->setContentView(content);
    EXPECT_EQ(content->superview().get(), host.get());
    EXPECT_EQ(host->subviews().front(), content);
    ASSERT_TRUE(host->contentBottomConstraint());
    EXPECT_EQ(host->contentBottomConstraint()->constant(), -10);
    auto constraints = host->contentBottomConstraint();
    host->setContentView(content);
    EXPECT_EQ(host->contentBottomConstraint(), constraints);
    host->setContentTopInset(7);
    EXPECT_EQ(host->contentTopConstraint()->constant(), 7);
}

TEST(BookContentHostView, ThemeStyling)
{
    BookThemeEntity quiet;
    quiet.title = "Quiet";
    quiet.isDarkMode = false;
    quiet.backgroundColor = OsColor::colorWithWhite(0.2);
    auto host = BookContentHostView::create("Test", std::string("T"));
    host->configurePageLabels(2, true, 20);
    host->applyTheme(quiet, false, 1);
    for (auto const& label : host->pageLabels()) {
        EXPECT_EQ(label->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Dark);
        EXPECT_EQ(label->layer()->blendMode(), OsBlendMode::PlusLighter);
    }
    for (auto const& background : host->pageLabelBackgroundViews())
        EXPECT_EQ(background->alpha(), 0);

    BookThemeEntity paper;
    paper.title = "Paper";
    host->applyTheme(paper, true, 1);
    for (auto const& label : host->pageLabels()) {
        EXPECT_EQ(label->overrideUserInterfaceStyle(), OsUserInterfaceStyle::Light);
        EXPECT_EQ(label->layer()->blendMode(), OsBlendMode::PlusDarker);
    }
    for (auto const& background : host->pageLabelBackgroundViews()) {
        EXPECT_EQ(background->alpha(), 1);
        EXPECT_EQ(background->superview()->backgroundColor(), paper.secondaryButtonStyle().fill);
        EXPECT_TRUE(background->layer()->backdropMaterial().has_value());
    }
}
