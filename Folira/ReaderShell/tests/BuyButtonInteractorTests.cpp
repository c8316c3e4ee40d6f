#include "BuyButtonInteractor.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace BuyButtonInteractorTestsDetail {
struct ServiceFlags {
    bool store { true }, local { false }, cloud { false }, sample { true }, downloading { false }, audiobook { false }, preordered { false };
};

class TestBuyService : public REBuyBookService {
public:
    ServiceFlags flags;
    std::vector<std::function<void(bool)>> purchases;
    void buyBookWithCompletion(std::function<void(bool)> completion) override { purchases.push_back(std::move(completion)); }
    bool isStore() const override { return flags.store; }
    bool isLocal() const override { return flags.local; }
    bool isCloud() const override { return flags.cloud; }
    bool isSample() const override { return flags.sample; }
    bool isDownloading() const override { return flags.downloading; }
    bool isAudiobook() const override { return flags.audiobook; }
    bool isPreordered() const override { return flags.preordered; }
};

class TestBuyDataManager : public BuyButtonDataManagerType {
public:
    std::weak_ptr<REBuyBookService> service;
    bool reachable { true };
    std::shared_ptr<REBuyBookService> buyBookService() const override { return service.lock(); }
    bool storeReachable() const override { return reachable; }
    void loadData() override { }
    BuyButtonDataModel dataModel() const override { return {}; }
};

class TestBuyListener : public BuyButtonInteractorListener {
public:
    std::vector<std::pair<BuyButtonState, bool>> published;
    void buttonStateDidChange(BuyButtonState state, bool enabled) override { published.emplace_back(state, enabled); }
};

struct BuyFixture {
    std::shared_ptr<TestBuyService> service { std::make_shared<TestBuyService>() };
    std::shared_ptr<TestBuyDataManager> dataManager { std::make_shared<TestBuyDataManager>() };
    std::shared_ptr<TestBuyListener> listener { std::make_shared<TestBuyListener>() };
    bool demoMode { false };
    std::shared_ptr<BuyButtonInteractor> interactor;

    BuyFixture(ServiceFlags flags, BuyButtonDataModel model)
    {
        service->flags = flags;
        dataManager->service = service;
        interactor = BuyButtonInteractor::create(dataManager, [this] { return demoMode; });
        interactor->setListener(listener);
        interactor->dataModelDidChange(model);
    }
    std::pair<BuyButtonState, bool> last() const { return listener->published.back(); }
};

ServiceFlags sampleFlags()
{
    return {};
}

ServiceFlags ownedFlags()
{
    ServiceFlags flags;
    flags.sample = false;
    flags.cloud = true;
    return flags;
}

BuyButtonDataModel offer(bool preorder = false)
{
    return { std::string("productType=C&price=999"), preorder, std::string("$9.99") };
}
}

using namespace BuyButtonInteractorTestsDetail;

TEST(BuyButtonInteractor, StateAndEnabledTables)
{
    struct Case {
        char const* name;
        ServiceFlags flags;
        BuyButtonDataModel model;
        bool reachable;
        bool demo;
        BuyButtonState state;
        bool enabled;
    };
    auto downloadingOwned = ownedFlags();
    downloadingOwned.downloading = true;
    auto downloadingSample = sampleFlags();
    downloadingSample.downloading = true;
    downloadingSample.preordered = true;
    auto downloadingAudio = downloadingSample;
    downloadingAudio.audiobook = true;
    auto preordered = sampleFlags();
    preordered.preordered = true;
    auto local = ownedFlags();
    local.cloud = false;
    local.local = true;
    Case const cases[] = {
        { "sample with an offer", sampleFlags(), offer(), true, false, BuyButtonState::price, true },
        { "sample with a pre-order offer", sampleFlags(), offer(true), true, false, BuyButtonState::canPreorder, true },
        { "pre-ordered", preordered, offer(), true, false, BuyButtonState::didPreorder, true },
        { "cloud book", ownedFlags(), {}, false, false, BuyButtonState::read, true },
        { "local book", local, {}, false, false, BuyButtonState::read, true },
        { "owned wins over downloading", downloadingOwned, {}, true, false, BuyButtonState::read, false },
        { "downloading wins over pre-ordered", downloadingSample, offer(), true, false, BuyButtonState::progress, false },
        { "an audiobook stays enabled while downloading", downloadingAudio, offer(), true, false, BuyButtonState::progress, true },
        { "no buy parameters", sampleFlags(), { std::nullopt, false, std::nullopt }, true, false, BuyButtonState::price, false },
        { "empty buy parameters count", sampleFlags(), { std::string(), false, std::nullopt }, true, false, BuyButtonState::price, true },
        { "store unreachable", sampleFlags(), offer(), false, false, BuyButtonState::price, false },
        { "store demo mode", ownedFlags(), {}, true, true, BuyButtonState::read, false },
    };
    for (auto const& c : cases) {
        BuyFixture fixture(c.flags, {});
        fixture.dataManager->reachable = c.reachable;
        fixture.demoMode = c.demo;
        fixture.interactor->dataModelDidChange(c.model);
        EXPECT_EQ(fixture.last(), std::make_pair(c.state, c.enabled)) << c.name;
        for (auto const& [state, enabled] : fixture.listener->published)
            EXPECT_NE(state, BuyButtonState::unknown) << c.name;
    }
    EXPECT_EQ(buyButtonStateFromRawValue("didPreorder"), BuyButtonState::didPreorder);
    EXPECT_FALSE(buyButtonStateFromRawValue("Price"));
}

TEST(BuyButtonInteractor, TapsAndPurchases)
{
    OsVirtualClockScope clock;
    // A purchase that succeeds: spinner, then progress until the book is the user's own.
    BuyFixture buying(sampleFlags(), offer());
    buying.interactor->buyButtonTapped();
    EXPECT_EQ(buying.interactor->buttonState(), BuyButtonState::spinner);
    ASSERT_EQ(buying.service->purchases.size(), 1u);
    buying.service->purchases[0](true);
    EXPECT_EQ(buying.interactor->buttonState(), BuyButtonState::progress);
    // Taps in spinner or progress do nothing.
    buying.interactor->buyButtonTapped();
    EXPECT_EQ(buying.service->purchases.size(), 1u);
    buying.service->flags = ownedFlags();
    buying.interactor->stateInputsDidChange();
    EXPECT_EQ(buying.interactor->buttonState(), BuyButtonState::read);

    // A purchase that fails falls back to the price.
    BuyFixture failing(sampleFlags(), offer());
    failing.interactor->buyButtonTapped();
    failing.service->purchases[0](false);
    EXPECT_EQ(failing.interactor->buttonState(), BuyButtonState::price);
    EXPECT_FALSE(failing.interactor->willDownload());

    // A pre-order that succeeds expects no download.
    BuyFixture preordering(sampleFlags(), offer(true));
    preordering.interactor->buyButtonTapped();
    preordering.service->flags.preordered = true;
    preordering.service->purchases[0](true);
    EXPECT_EQ(preordering.interactor->buttonState(), BuyButtonState::didPreorder);

    // Read: spinner, the service acts, and a second after it answers the state is derived again.
    BuyFixture reading(ownedFlags(), {});
    reading.interactor->buyButtonTapped();
    EXPECT_EQ(reading.interactor->buttonState(), BuyButtonState::spinner);
    reading.service->purchases[0](true);
    clock.advance(0.9);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(reading.interactor->buttonState(), BuyButtonState::spinner);
    clock.advance(0.2);
    EXPECT_EVENTUALLY(reading.interactor->buttonState() == BuyButtonState::read);

    // With the host gone a tap re-derives without a service.
    BuyFixture orphan(sampleFlags(), offer());
    orphan.service.reset();
    orphan.interactor->buyButtonTapped();
    EXPECT_EQ(orphan.interactor->buttonState(), BuyButtonState::read);

    // The same state again logs nothing but still publishes.
    OsLogStore::clear();
    auto before = failing.listener->published.size();
    failing.interactor->stateInputsDidChange();
    EXPECT_GT(failing.listener->published.size(), before);
    EXPECT_TRUE(OsLogStore::find("BuyButton state did change").empty());
}
