#include "BuyButtonModule.h"
#include "BuyButtonStyle.h"
#include "BuyButtonUIView.h"
#include "BuyButtonView.h"
#include "HXColors.h"
#include "OsButton.h"
#include "OsProcessInfo.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace BuyButtonModuleTestsDetail {
class Service : public REBuyBookService {
public:
    bool store { true };
    bool sample { true };
    bool audiobook { false };
    std::optional<bool> reachable { true };
    void buyBookWithCompletion(std::function<void(bool)> completion) override { completion(true); }
    bool isStore() const override { return store; }
    bool isLocal() const override { return false; }
    bool isCloud() const override { return false; }
    bool isSample() const override { return sample; }
    bool isDownloading() const override { return false; }
    bool isAudiobook() const override { return audiobook; }
    bool isPreordered() const override { return false; }
    std::optional<bool> storeReachable() const override { return reachable; }
};

class Offer : public BuyButtonDataManagerType {
public:
    BuyButtonDataModel model;
    std::shared_ptr<REBuyBookService> buyBookService() const override { return nullptr; }
    bool storeReachable() const override { return true; }
    void loadData() override { }
    BuyButtonDataModel dataModel() const override { return model; }
};

class Interactor : public BuyButtonInteractorType {
public:
    std::shared_ptr<Offer> offer { std::make_shared<Offer>() };
    int taps { 0 };
    std::shared_ptr<BuyButtonDataManagerType> dataManager() const override { return offer; }
    void updateButtonState() override { }
    void publishButtonState() override { }
    void buyButtonTapped() override { ++taps; }
};

class Listener : public BuyButtonDataManagerListener {
public:
    std::vector<BuyButtonDataModel> models;
    int inputs { 0 };
    void dataModelDidChange(BuyButtonDataModel const& model) override { models.push_back(model); }
    void stateInputsDidChange() override { ++inputs; }
};

void settle()
{
    OsTestRunMainLoopUntil([] { return false; }, 0.02);
}
}

using namespace BuyButtonModuleTestsDetail;

TEST(BuyButtonStyle, DefaultsAndTheChromeStyle)
{
    BuyButtonStyle style;
    EXPECT_EQ(style.frameWidth, 2);
    EXPECT_EQ(style.buttonCornerRadius, 100);
    EXPECT_EQ(style.buyStateTextColor, BuyButtonStyle::buyGreen());
    EXPECT_EQ(style.buyStateBackgroundFillColor, OsColor::whiteColor());
    EXPECT_EQ(style.buyStateFrameColor, BuyButtonStyle::buyGreen());
    EXPECT_EQ(style.preorderStateTextColor, BuyButtonStyle::platformOrange());
    EXPECT_EQ(style.preorderedStateBackgroundFillColor, OsColor::tertiaryLabelColor());
    // No string table in tests: the keys read as themselves.
    EXPECT_EQ((std::vector<std::string> { style.buyDefaultTitle, style.canPreorderDefaultTitle, style.preorderedDefaultTitle,
                  style.readDefaultTitle, style.listenDefaultTitle }),
        (std::vector<std::string> { "BUY", "PRE-ORDER", "PRE-ORDERED", "READ", "LISTEN" }));

    auto environment = BuyButtonStyleKey.defaultValue;
    EXPECT_EQ(environment.button, (BuyButtonViewStyle::Button { OsColor::whiteColor(), OsColor::blackColor() }));
    EXPECT_EQ(environment.buttonDisabled, environment.button);
    EXPECT_EQ(environment.downloadProgress.backgroundOpacity, 0.2);
    EXPECT_FALSE(environment.canPreorderButton);
    EXPECT_FALSE(environment.blendMode);

    EXPECT_FALSE(updateReasonFromRawValue(0));
    EXPECT_FALSE(updateReasonFromRawValue(3));
    EXPECT_EQ(updateReasonFromRawValue(2), UpdateReason::nowPlayingTransitions);

    auto defaults = OsUserDefaults::standardUserDefaults();
    setDictionaryForKey(*defaults, OsDictionary { { "a", OsValue(int64_t(1)) } }, "BuyButtonTestsKey");
    EXPECT_TRUE(defaults->objectForKey("BuyButtonTestsKey").isDictionary());
    setDictionaryForKey(*defaults, std::nullopt, "BuyButtonTestsKey");
    EXPECT_TRUE(defaults->objectForKey("BuyButtonTestsKey").isNull());
}

TEST(BuyButtonPresenter, FillsTheViewModelPerState)
{
    struct Row {
        char const* name;
        BuyButtonState state;
        bool enabled;
        BuyButtonDataModel model;
        std::string price;
        std::optional<std::string> compactPrice;
        BuyButtonViewModel::Kind kind;
        bool shownEnabled;
        std::optional<std::string> image;
        BuyButtonViewState viewState;
    };
    using K = BuyButtonViewModel::Kind;
    auto show = BuyButtonViewState::showButton;
    BuyButtonDataModel priced;
    priced.price = "$9.99";
    BuyButtonDataModel emptyPrice;
    emptyPrice.price = "";
    BuyButtonDataModel preorder = priced;
    preorder.canPreorder = true;
    BuyButtonDataModel audiobook;
    audiobook.isAudiobook = true;
    Row rows[] = {
        { "buy", BuyButtonState::buy, true, priced, "BUY", std::nullopt, K::regular, true, std::nullopt, show },
        { "price", BuyButtonState::price, false, priced, "$9.99", std::nullopt, K::regular, false, std::nullopt, show },
        { "empty price counts as none", BuyButtonState::price, true, emptyPrice, "BUY", std::nullopt, K::regular, true, std::nullopt, show },
        { "read", BuyButtonState::read, true, {}, "READ", std::nullopt, K::regular, true, std::nullopt, show },
        { "listen", BuyButtonState::read, true, audiobook, "LISTEN", std::nullopt, K::regular, true, std::nullopt, show },
        { "can pre-order", BuyButtonState::canPreorder, true, {}, "PRE-ORDER", std::nullopt, K::canPreorder, true, std::nullopt, show },
        { "price of a pre-order offer", BuyButtonState::price, true, preorder, "$9.99", std::nullopt, K::canPreorder, true, std::nullopt, show },
        { "pre-ordered", BuyButtonState::didPreorder, true, priced, "PRE-ORDERED", "$9.99", K::didPreorder, false, "checkmark", show },
        { "spinner", BuyButtonState::spinner, false, priced, "$9.99", std::nullopt, K::regular, false, std::nullopt, BuyButtonViewState::showSpinner },
        { "progress of a pre-order", BuyButtonState::progress, false, preorder, "$9.99", std::nullopt, K::canPreorder, false, std::nullopt,
            BuyButtonViewState::showProgress },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto interactor = std::make_shared<Interactor>();
        interactor->offer->model = row.model;
        auto presenter = BuyButtonPresenter::create(interactor);
        presenter->buttonStateDidChange(row.state, row.enabled);
        auto const& model = *presenter->viewModel();
        EXPECT_EQ(model.price.value(), row.price);
        EXPECT_EQ(model.compactPrice.value(), row.compactPrice);
        EXPECT_EQ(model.kind.value(), row.kind);
        EXPECT_EQ(model.enabled.value(), row.shownEnabled);
        EXPECT_EQ(model.imageName.value(), row.image);
        EXPECT_EQ(model.viewState.value(), row.viewState);
        // Module-built buttons draw no border.
        EXPECT_EQ(model.frameWidth.value(), 0);
        EXPECT_FALSE(model.frameColor.value());
        EXPECT_EQ(model.buttonCornerRadius.value(), 100);
    }
}

TEST(BuyButtonPresenter, BordersProgressTapsAndAccessibility)
{
    auto interactor = std::make_shared<Interactor>();
    interactor->offer->model.price = "$4.99";
    interactor->offer->model.priceString = "$4.99";
    interactor->offer->model.action = "Buy";
    interactor->offer->model.offerType = 2;
    auto presenter = BuyButtonPresenter::create(interactor);
    presenter->mutableStyle().frameWidth = 2;
    presenter->buttonStateDidChange(BuyButtonState::buy, true);
    auto& model = *presenter->viewModel();
    EXPECT_EQ(model.frameWidth.value(), 2);
    EXPECT_EQ(model.frameColor.value(), BuyButtonStyle::buyGreen());
    EXPECT_EQ(model.rdaxAccessibilityLabel.value(), "Buy");
    EXPECT_EQ(model.rdaxAccessibilityValue.value(), "Free") << "a free offer says so whatever its price string";
    presenter->buttonStateDidChange(BuyButtonState::didPreorder, true);
    EXPECT_EQ(model.frameWidth.value(), 0) << "the pre-ordered fill offers no border";

    // A progress report shows the ring until the next state.
    presenter->buttonStateDidChange(BuyButtonState::buy, true);
    presenter->progressHandler(0.25);
    EXPECT_EQ(model.viewState.value(), BuyButtonViewState::showProgress);
    EXPECT_EQ(model.downloadProgress.value(), 0.25);
    presenter->buttonStateDidChange(BuyButtonState::buy, true);
    EXPECT_EQ(model.viewState.value(), BuyButtonViewState::showButton);

    presenter->buyButtonTapped();
    EXPECT_EQ(interactor->taps, 1);

    BuyButtonDataModel offer;
    offer.priceString = "$1";
    EXPECT_EQ(offer.priceText(), "$1");
    offer.offerType = 0;
    EXPECT_EQ(offer.priceText(), "");
    offer.offerType = 3;
    EXPECT_EQ(offer.priceText(), "$1");
    offer.offerType = 7;
    EXPECT_EQ(offer.priceText(), "");
}

TEST(BuyButtonDataManager, TakesTheOfferFromTheProfile)
{
    auto service = std::make_shared<Service>();
    service->audiobook = true;
    auto future = BuyButtonProfileFuture::create();
    auto manager = BuyButtonDataManager::create(future, service);
    auto listener = std::make_shared<Listener>();
    manager->setListener(listener);
    EXPECT_EQ(service->serviceDelegate(), manager);
    manager->loadData();
    ASSERT_EQ(listener->models.size(), 1u);
    EXPECT_EQ(listener->models[0].isAudiobook, true);

    PLUserPublishingProductProfile profile;
    profile.priceString = "";
    profile.actionText = "Get";
    profile.buyParameters = "productType=EBOOK";
    profile.isPreorder = true;
    profile.offerType = 1;
    future->set(profile, std::nullopt);
    ASSERT_EQ(listener->models.size(), 2u);
    auto const& model = listener->models[1];
    EXPECT_EQ(model.price, std::optional<std::string>("Get"));
    EXPECT_EQ(model.priceString, std::optional<std::string>(""));
    EXPECT_EQ(model.buyParameters, std::optional<std::string>("productType=EBOOK"));
    EXPECT_EQ(model.canPreorder, true);

    manager->preorderedStateChanged();
    EXPECT_EQ(listener->inputs, 1);
    // The host's own answer on reachability wins.
    service->reachable = false;
    EXPECT_FALSE(manager->storeReachable());
    service->reachable = true;
    EXPECT_TRUE(manager->storeReachable());
}

TEST(BuyButtonModule, AStoreSampleWithoutAnOfferIsDisabled)
{
    auto service = std::make_shared<Service>();
    auto presenter = BuyButtonModuleFactory::createModule(nullptr, service);
    settle();
    auto& model = *presenter->viewModel();
    EXPECT_FALSE(model.enabled.value());
    EXPECT_EQ(model.viewState.value(), BuyButtonViewState::showButton);
    EXPECT_EQ(model.kind.value(), BuyButtonViewModel::Kind::regular);
    EXPECT_EQ(model.price.value(), "BUY");
}

TEST(BuyButtonView, ColoursTitlesAndRing)
{
    using K = BuyButtonViewModel::Kind;
    auto style = BuyButtonViewStyle::defaultStyle();
    auto orange = hx_foliraOrange();
    EXPECT_EQ(BuyButtonView::buttonColors(style, K::regular, true), style.button);
    EXPECT_EQ(BuyButtonView::buttonColors(style, K::regular, false), style.buttonDisabled);
    EXPECT_EQ(BuyButtonView::buttonColors(style, K::canPreorder, true), (BuyButtonViewStyle::Button { OsColor::whiteColor(), orange }));
    EXPECT_EQ(BuyButtonView::buttonColors(style, K::canPreorder, false),
        (BuyButtonViewStyle::Button { OsColor::whiteColor().withAlphaComponent(0.75), orange.withAlphaComponent(0.5) }));
    EXPECT_EQ(BuyButtonView::buttonColors(style, K::didPreorder, false),
        (BuyButtonViewStyle::Button { OsColor::whiteColor().withAlphaComponent(0.6), orange }));
    style.blendMode = "plusLighter";
    EXPECT_EQ(BuyButtonView::blendMode(style, K::regular), std::optional<std::string>("plusLighter"));
    EXPECT_FALSE(BuyButtonView::blendMode(style, K::didPreorder));

    auto model = BuyButtonViewModel::create();
    model->price = "$9.99";
    EXPECT_EQ(BuyButtonView::title(*model, OsDeclSizeClass::Compact), "$9.99");
    model->compactPrice = std::string("PRE-ORDER");
    EXPECT_EQ(BuyButtonView::title(*model, OsDeclSizeClass::Compact), "PRE-ORDER");
    EXPECT_EQ(BuyButtonView::title(*model, OsDeclSizeClass::Regular), "$9.99");
    EXPECT_EQ(BuyButtonView::title(*model, std::nullopt), "$9.99");

    EXPECT_EQ(RadialProgress::clampedProgress(1.5), 1);
    EXPECT_EQ(RadialProgress::clampedProgress(-0.2), 0);
    EXPECT_EQ(RadialProgress::clampedProgress(0.25), 0.25);
}

TEST(BuyButtonUIViewController, FollowsTheViewModelWithPlatformControls)
{
    auto interactor = std::make_shared<Interactor>();
    auto presenter = BuyButtonPresenter::create(interactor);
    auto controller = BuyButtonUIViewController::create(presenter->viewModel(), presenter, 2);
    auto view = std::dynamic_pointer_cast<BuyButtonUIView>(controller->view());
    ASSERT_TRUE(view);
    presenter->buttonStateDidChange(BuyButtonState::buy, true);
    EXPECT_EVENTUALLY(view->button()->title() == "BUY");
    EXPECT_TRUE(view->button()->isEnabled());
    EXPECT_EQ(view->button()->titleColor(), BuyButtonStyle::buyGreen());
    EXPECT_EQ(view->button()->alpha(), 1);

    presenter->progressHandler(0.3);
    EXPECT_EVENTUALLY(view->radialProgress()->alpha() == 1);
    EXPECT_EQ(view->button()->alpha(), 0);
    EXPECT_EQ(view->radialProgress()->progress, 0.3);

    presenter->buttonStateDidChange(BuyButtonState::didPreorder, true);
    EXPECT_EVENTUALLY(!view->button()->isEnabled());
    EXPECT_EQ(view->button()->titleColor(), presenter->style().disabledTextColor);

    controller->buyButtonPressed();
    EXPECT_EQ(interactor->taps, 1);
}
