#include "BookEntity.h"
#include "BookProviding.h"
#include "EnabledStateProvider.h"
#include "HXColors.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "ReadingAnalyticsProvider.h"
#include "SampleHeaderModule.h"
#include "SampleHeaderView.h"

#include <gtest/gtest.h>

namespace SampleHeaderModuleTestsDetail {
class Book : public BookProviding {
public:
    std::shared_ptr<BookEntity> entity;
    std::shared_ptr<BookEntity> bookEntity() const override { return entity; }
};

class Covers : public CoverServicing {
public:
    std::vector<OsSize> requests;
    std::function<void(Result const&)> pending;
    void getCoverImage(std::string const&, OsSize size, std::function<void(Result const&)> completion) override
    {
        requests.push_back(size);
        pending = std::move(completion);
    }
};

class WantToRead : public WantToReadManaging {
public:
    bool started { false };
    std::vector<std::pair<std::string, bool>> changes;
    std::function<void(Result const&)> handler;
    void start() override { started = true; }
    void setInWantToRead(std::string const& assetID, bool value) override { changes.emplace_back(assetID, value); }
    void registerForWantToReadDidChange(std::string const&, std::function<void(Result const&)> h) override
    {
        handler = std::move(h);
        handler(false);
    }
};

class Analytics : public ReadingAnalyticsProvider {
public:
    int wantListAdds { 0 };
    void submitReadingActionEvent(int64_t, bool isWantListAdd) override { wantListAdds += isWantListAdd; }
};

class Enabled : public EnabledStateProviding {
public:
    std::shared_ptr<OsCurrentValueSubject<bool>> subject { OsCurrentValueSubject<bool>::create(true) };
    bool enabledState() const override { return subject->value(); }
    OsPublisher<bool> enabledStatePublisher() const override { return subject->eraseToAnyPublisher(); }
};

struct Header {
    std::shared_ptr<Book> book { std::make_shared<Book>() };
    std::shared_ptr<Covers> covers { std::make_shared<Covers>() };
    std::shared_ptr<WantToRead> wantToRead { std::make_shared<WantToRead>() };
    std::shared_ptr<Analytics> analytics { std::make_shared<Analytics>() };
    std::shared_ptr<Enabled> enabled { std::make_shared<Enabled>() };
    std::shared_ptr<SampleHeaderPresenter> presenter;

    Header()
    {
        BookEntity::Properties properties;
        properties.assetID = "SAMPLE1";
        properties.title = "Harbour Lights";
        properties.author = "Ada Quill";
        properties.sample = true;
        book->entity = BookEntity::create(properties);
        auto module = SampleHeaderModuleFactory::makeSampleHeaderModule({ book, covers, wantToRead, nullptr, enabled }, analytics);
        presenter = std::dynamic_pointer_cast<SampleHeaderPresenter>(module);
    }
    SampleHeaderViewModel& model() { return *presenter->viewModel(); }
};
}

using namespace SampleHeaderModuleTestsDetail;

TEST(SampleHeaderModule, StartsWithTheBookAndFollowsTheServices)
{
    Header header;
    ASSERT_TRUE(header.presenter);
    EXPECT_TRUE(header.wantToRead->started);
    EXPECT_EQ(header.model().title.value(), "Harbour Lights");
    EXPECT_EQ(header.model().author.value(), "Ada Quill");
    // A blank picture until the cover comes, asked for at 204 × 204.
    EXPECT_EQ(header.model().coverImage.value().pixelWidth(), 1);
    ASSERT_EQ(header.covers->requests.size(), 1u);
    EXPECT_EQ(header.covers->requests[0], (OsSize { 204, 204 }));
    auto bitmap = OsBitmap::make(600, 800);
    header.covers->pending(OsImage::imageWithBitmap(bitmap));
    EXPECT_EQ(header.model().coverImage.value().pixelWidth(), 600);

    header.enabled->subject->send(false);
    EXPECT_TRUE(header.model().disabled.value());
    header.enabled->subject->send(true);
    EXPECT_FALSE(header.model().disabled.value());

    // Errors are logged and change nothing.
    OsLogStore::clear();
    header.wantToRead->handler(true);
    header.wantToRead->handler(OsError("WantToReadErrorDomain", 1, "offline"));
    EXPECT_TRUE(header.model().isInWantToRead.value());
    EXPECT_EQ(OsLogStore::find("wantToReadDidChange recieved an error").size(), 1u);
}

TEST(SampleHeaderModule, WantToReadTapsAddAndRemove)
{
    Header header;
    header.presenter->wantToReadButtonTapped();
    header.presenter->wantToReadButtonTapped();
    // Both taps read the unchanged flag: the view follows the service.
    EXPECT_EQ(header.wantToRead->changes, (std::vector<std::pair<std::string, bool>> { { "SAMPLE1", true }, { "SAMPLE1", true } }));
    EXPECT_EQ(header.analytics->wantListAdds, 2);
    header.wantToRead->handler(true);
    header.presenter->wantToReadButtonTapped();
    EXPECT_EQ(header.wantToRead->changes.back(), (std::pair<std::string, bool> { "SAMPLE1", false }));
    EXPECT_EQ(header.analytics->wantListAdds, 2) << "removing sends nothing";
}

TEST(SampleHeaderModule, HostsTheBuyButtonRestyled)
{
    Header header;
    header.presenter->makeSampleHeaderView();
    EXPECT_TRUE(header.model().buyButtonIsPlaceholder);
    auto buyButton = BuyButtonModuleFactory::createModule(nullptr, nullptr);
    header.presenter->hostBuyButton(buyButton);
    EXPECT_FALSE(header.model().buyButtonIsPlaceholder);
    EXPECT_EQ(header.presenter->buyButtonProvider(), buyButton);
    EXPECT_EQ(buyButton->style().buyStateTextColor, OsColor::labelColor());
    EXPECT_EQ(buyButton->style().preorderStateBackgroundFillColor, hx_foliraOrange());
    EXPECT_EQ(buyButton->style().frameWidth, 0);
    EXPECT_EQ(buyButton->style().textColor, OsColor::whiteColor());
}

TEST(SampleHeaderView, CoverFrames)
{
    SampleHeaderView view(nullptr, {});
    EXPECT_EQ(view.coverFrame(450, 1000), (OsSize { 45, 70 }));
    EXPECT_EQ(view.coverFrame(600, 800), (OsSize { 52.5, 70 }));
    EXPECT_EQ(view.coverFrame(800, 600), (OsSize { 60, 60 }));
    EXPECT_EQ(view.coverFrame(500, 500), (OsSize { 70, 70 })) << "a square cover is framed as a portrait one";
}
