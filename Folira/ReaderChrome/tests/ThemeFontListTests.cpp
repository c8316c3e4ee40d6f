#include "BEFont.h"
#include "HXLightLevelController.h"
#include "LightLevelControllerWrapper.h"
#include "OsDeclDriver.h"
#include "ThemeFontList.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

#include <gtest/gtest.h>

namespace ThemeFontListTestsDetail {

struct ListFont : BEFont {
    std::string display, family;
    bool available { true }, downloadable { false };
    std::string displayName() const override { return display; }
    std::string familyName() const override { return family; }
    std::optional<std::string> systemName() const override { return std::nullopt; }
    bool isAvailable() const override { return available; }
    bool isDownloadable() const override { return downloadable; }
    bool isDownloading() const override { return false; }
    float downloadProgress() const override { return 0; }
    void download() override { }
    void cancelDownload() override { }
};

struct ListFontHandler : ThemeOptionsEventHandling {
    std::vector<std::string> calls;
    void didTapCancel(std::function<void()> completion) override { completion(); }
    void didTapSave(std::function<void(OsStatus)> completion) override { completion({}); }
    void didChangeBold(bool) override { }
    void didChangeCustomLayout(bool) override { }
    void didChangeLineHeight(double) override { }
    void didChangeLetterSpacing(double) override { }
    void didChangeWordSpacing(double) override { }
    void didChangeJustify(bool) override { }
    void didChangeAllowsMultipleColumns(bool) override { }
    void didSelectFont(std::shared_ptr<ThemeFontViewModel> const&) override { }
    void didCancelFontDownload(std::shared_ptr<ThemeFontViewModel> const& f) override { calls.push_back("cancel " + f->displayName()); }
    void didTapDownloadFont(std::shared_ptr<ThemeFontViewModel> const& f) override { calls.push_back("download " + f->displayName()); }
    void didTapReset() override { }
};

std::shared_ptr<ThemeFontViewModel> listFontEntry(std::string display, std::string family, ThemeFontViewModel::FontState::Kind kind)
{
    auto font = std::make_shared<ListFont>();
    font->display = std::move(display);
    font->family = std::move(family);
    auto model = ThemeFontViewModel::create(font);
    model->state = ThemeFontViewModel::FontState { kind, kind == ThemeFontViewModel::FontState::Kind::downloading ? 0.4 : 0 };
    return model;
}

} // namespace ThemeFontListTestsDetail

using namespace ThemeFontListTestsDetail;

TEST(ThemeFontList, RowsChooseAvailableFontsAndOfferDownloads)
{
    using Kind = ThemeFontViewModel::FontState::Kind;
    auto handler = std::make_shared<ListFontHandler>();
    auto original = listFontEntry("Book ListFont", "", Kind::downloadable);
    auto georgia = listFontEntry("Georgia", "Georgia", Kind::available);
    auto palatino = listFontEntry("Palatino", "Palatino", Kind::downloadable);
    auto optima = listFontEntry("Optima", "Optima", Kind::downloading);
    std::shared_ptr<ThemeFontViewModel> selected = optima;
    ThemeFontList list;
    list.eventHandler = handler;
    list.fonts = { original, georgia, palatino, optima };
    list.selectedFont = { [&] { return selected; }, [&](std::shared_ptr<ThemeFontViewModel> v) { selected = v; } };
    OsDeclDriver driver(OsDeclGraph::create(OsDeclVStack({ OsDeclView(std::make_shared<ThemeFontList const>(list)) })), { 400, 600 });

    EXPECT_TRUE(driver.find("Original")) << driver.dump();
    EXPECT_FALSE(driver.find("Book ListFont"));
    // The selected font shows its checkmark even while it downloads.
    EXPECT_EQ(driver.findAll("Selected Font").size(), 1u);
    EXPECT_FALSE(driver.find("Stop Download"));
    // Only Palatino offers a download: the book's own font has no family.
    EXPECT_EQ(driver.findAll("Download Font").size(), 1u);
    EXPECT_TRUE(driver.tap("Download Font"));
    EXPECT_EQ(handler->calls, (std::vector<std::string> { "download Palatino" }));

    EXPECT_TRUE(driver.tap("Palatino"));
    EXPECT_EQ(selected, optima) << "a font that is not available cannot be chosen";
    EXPECT_TRUE(driver.tap("Georgia"));
    EXPECT_EQ(selected, georgia);
    OsDeclDriver redrawn(OsDeclGraph::create(OsDeclVStack({ OsDeclView(std::make_shared<ThemeFontList const>(list)) })), { 400, 600 });
    EXPECT_TRUE(redrawn.find("Stop Download")) << "the downloading font shows its progress once it is not chosen";
    EXPECT_TRUE(redrawn.tap("Stop Download"));
    EXPECT_EQ(handler->calls.back(), "cancel Optima");
}

TEST(LightLevelControllerWrapper, SendsEveryChangeAndLeavesTheControllerWhenReleased)
{
    auto controller = HXLightLevelController::create();
    controller->setLowLight(true);
    auto wrapper = LightLevelControllerWrapper::create(controller);
    EXPECT_TRUE(wrapper->isLowLight());
    std::vector<bool> seen;
    auto token = wrapper->isLowLightPublisher().sink([&](bool value) { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<bool> { true })) << "a new subscriber gets the current state at once";
    controller->setLowLight(false);
    controller->setLowLight(false);
    EXPECT_EQ(seen, (std::vector<bool> { true, false, false })) << "every call is sent";
    EXPECT_FALSE(wrapper->isLowLight());
    EXPECT_EQ(controller->observerCount(), 1u);
    wrapper.reset();
    EXPECT_EQ(controller->observerCount(), 0u);
    controller->setLowLight(true);
}
