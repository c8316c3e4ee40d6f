// The sample header and its buy button as a person sees them.
#include "BookEntity.h"
#include "BookProviding.h"
#include "ChromeStyle.h"
#include "OsDeclHostingController.h"
#include "OsRunLoop.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsView.h"
#include "OsWindow.h"
#include "SampleHeaderModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace SampleHeaderRenderingTestsDetail {
class SampleBook : public BookProviding {
public:
    std::shared_ptr<BookEntity> entity;
    std::shared_ptr<BookEntity> bookEntity() const override { return entity; }
};

class StoreSample : public REBuyBookService {
public:
    void buyBookWithCompletion(std::function<void(bool)> completion) override { completion(false); }
    bool isStore() const override { return true; }
    bool isLocal() const override { return false; }
    bool isCloud() const override { return false; }
    bool isSample() const override { return true; }
    bool isDownloading() const override { return false; }
    bool isAudiobook() const override { return false; }
    bool isPreordered() const override { return false; }
    std::optional<bool> storeReachable() const override { return true; }
};

struct Shown {
    std::shared_ptr<SampleBook> book { std::make_shared<SampleBook>() };
    std::shared_ptr<StoreSample> service { std::make_shared<StoreSample>() };
    std::shared_ptr<BuyButtonProfileFuture> profile { BuyButtonProfileFuture::create() };
    std::shared_ptr<SampleHeaderPresenterType> header;
    std::shared_ptr<BuyButtonPresenter> buyButton;
    std::shared_ptr<ChromeStyle> chrome { ChromeStyle::create() };
    std::shared_ptr<OsDeclHostingController> controller;
    std::shared_ptr<OsWindow> window { OsWindow::create(OsRect(0, 0, 1180, 160)) };

    Shown()
    {
        BookEntity::Properties properties;
        properties.assetID = "SAMPLE";
        properties.title = "Harbour Lights";
        properties.author = "Ada Quill";
        properties.sample = true;
        book->entity = BookEntity::create(properties);
        // A light theme's ring: dark on the page.
        chrome->downloadProgressStyle = BookThemeEntity::ProgressStyle { OsColor::blackColor(), 1.0, 0.2 };
        header = SampleHeaderModuleFactory::makeSampleHeaderModule({ book, nullptr, nullptr, nullptr, nullptr }, nullptr);
        auto view = header->makeSampleHeaderView()
                        .environmentObject(chrome)
                        .environment(OsDeclEnvHorizontalSizeClass, std::optional(OsDeclSizeClass::Regular))
                        .environment(OsDeclEnvVerticalSizeClass, std::optional(OsDeclSizeClass::Regular))
                        .padding(OsDeclEdgeHorizontal, 20)
                        .background(OsColor::whiteColor());
        controller = OsDeclHostingController::create(view);
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        buyButton = BuyButtonModuleFactory::createModule(profile, service);
        PLUserPublishingProductProfile offer;
        offer.priceString = "$9.99";
        offer.buyParameters = "productType=EBOOK&price=999";
        profile->set(offer, std::nullopt);
        header->hostBuyButton(buyButton);
        settle();
    }
    void settle()
    {
        controller->view()->setNeedsLayout();
        controller->view()->layoutIfNeeded();
        (void)OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; });
    }
    OsImage picture()
    {
        settle();
        return OsTestScreen::picture();
    }
};

// The buy button sits at the trailing end of the band.
OsRect buyButtonRegion() { return OsRect(1000, 40, 160, 80); }
OsRect titleRegion() { return OsRect(80, 30, 400, 60); }

int differingPixels(OsImage const& a, OsImage const& b, OsRect region)
{
    int count = 0;
    for (double y = region.origin.y; y < region.maxY(); y += 2) {
        for (double x = region.origin.x; x < region.maxX(); x += 2) {
            if (!OsTestColorsClose(OsTestColorAt(a, { x, y }), OsTestColorAt(b, { x, y }), 0.1))
                ++count;
        }
    }
    return count;
}
}

using namespace SampleHeaderRenderingTestsDetail;

TEST(SampleHeaderRendering, ShowsTheBookAndTheBuyButtonInItsStates)
{
    Shown shown;
    auto priced = shown.picture();
    ASSERT_FALSE(priced.isEmpty());
    EXPECT_TRUE(OsTestRegionHasText(priced, titleRegion())) << "title and author";
    EXPECT_TRUE(OsTestRegionHasText(priced, buyButtonRegion())) << "the price on the buy button";

    // A download in progress turns the button into a ring.
    shown.buyButton->progressHandler(0.5);
    auto ring = shown.picture();
    EXPECT_GT(differingPixels(priced, ring, buyButtonRegion()), 10);
    EXPECT_EQ(differingPixels(priced, ring, titleRegion()), 0);
    EXPECT_TRUE(OsTestRegionHasText(ring, buyButtonRegion())) << "the ring is drawn";

    // Pre-ordered: a disabled capsule with a check mark.
    shown.buyButton->buttonStateDidChange(BuyButtonState::didPreorder, true);
    auto preordered = shown.picture();
    EXPECT_GT(differingPixels(priced, preordered, buyButtonRegion()), 10);
    EXPECT_GT(differingPixels(ring, preordered, buyButtonRegion()), 10);

    if (auto folder = std::getenv("FOLIRA_TEST_PICTURES")) {
        for (auto const& [name, image] : { std::pair { "sample-header-priced", priced }, { "sample-header-ring", ring }, { "sample-header-preordered", preordered } }) {
            if (auto png = image.pngData()) {
                std::ofstream file(std::string(folder) + "/" + name + ".png", std::ios::binary);
                file.write(reinterpret_cast<char const*>(png->data()), std::streamsize(png->size()));
            }
        }
    }
}
