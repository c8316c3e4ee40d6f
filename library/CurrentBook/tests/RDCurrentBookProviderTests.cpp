// The reading-now card's provider: values for no snapshot and for a
// snapshot, the announcement only with a book, observer calls, and the
// forced-empty generating value.
#include "LYUTransaction.h"
#include "MWUIDynamicValue.h"
#include "RDCurrentBookProvider.h"
#include "RDRecentBooksProvider.h"

#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

namespace CurrentBookTestsDetail {
struct CurrentBookObserver : LYUImageResourceObserving {
    int images = 0, sizes = 0;
    bool sizeInTransaction = false;
    void imageResourceDidChangeImage(LYUImageResource&) override { ++images; }
    void imageResourceDidChangeIntrinsicSize(LYUImageResource&) override
    {
        ++sizes;
        sizeInTransaction = LYUTransaction::isInTransaction() && !LYUTransaction::currentTransactionAnimates();
    }
};

std::shared_ptr<PLAssetSnapshot> makeCurrentBookSnapshot(int width, int height, int pages)
{
    auto result = std::make_shared<PLAssetSnapshot>();
    result->image = OsImage::imageWithBitmap(OsBitmap::make(width, height));
    for (int i = 0; i < pages; ++i)
        result->zoomRects["page" + std::to_string(i)] = OsRect {};
    result->pageColor = OsColor::colorWithWhite(0.9);
    return result;
}
}

using namespace CurrentBookTestsDetail;

TEST(RDCurrentBookProvider, SnapshotsSetTheCardValuesAndAnnounceOnlyWithABook)
{
    auto provider = RDCurrentBookProvider::init();
    auto observer = std::make_shared<CurrentBookObserver>();
    provider->imageResource()->addObserver(observer);
    int posts = 0;
    auto token = OsNotificationCenter::defaultCenter()->addObserverForName(RDCurrentBooksProviderDidChangeNotification, nullptr, nullptr,
        [&](OsNotification const& note) {
            ++posts;
            EXPECT_EQ(note.userInfo[RDRecentBooksProviderAssetsKey].arrayValue().size(), 1u);
        });

    auto spread = makeCurrentBookSnapshot(600, 400, 2);
    provider->setCurrentSnapshot(spread, std::nullopt);
    EXPECT_FALSE(provider->showBookCover()->value().boolValue());
    EXPECT_FALSE(provider->portraitSpread()->value().boolValue());
    EXPECT_EQ(provider->spreadPageCount()->value().integerValue(), 2);
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(provider->imageResource()->hasIntrinsic());
    EXPECT_DOUBLE_EQ(provider->imageResource()->intrinsicSize().height, 311.0 * 400 / 600);
    EXPECT_EQ((std::pair { observer->images, observer->sizes }), (std::pair { 1, 1 }));
    EXPECT_TRUE(observer->sizeInTransaction);

    RDLibraryAsset book;
    book.assetID = "B1";
    provider->setCurrentSnapshot(spread, book);   // the same image again: no size change
    EXPECT_EQ((std::pair { observer->images, observer->sizes }), (std::pair { 2, 1 }));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(provider->imageResource()->filterOptions()[RDOpenSnapshotEffectsOptionsPageColor].arrayValue().size(), 4u);

    provider->setCurrentSnapshot(makeCurrentBookSnapshot(300, 500, 1), book);
    EXPECT_TRUE(provider->portraitSpread()->value().boolValue());

    provider->setCurrentSnapshot(nullptr, book);
    EXPECT_TRUE(provider->showBookCover()->value().boolValue());
    EXPECT_FALSE(provider->portraitSpread()->value().boolValue());
    EXPECT_EQ(provider->spreadPageCount()->value().integerValue(), 0);
    EXPECT_FALSE(provider->imageResource()->hasIntrinsic());
    EXPECT_FALSE(provider->imageResource()->loadImage());
    EXPECT_EQ(posts, 2);
    OsNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST(RDCurrentBookProvider, OneResourceForEverySizeAndForcedEmptyGenerating)
{
    auto provider = RDCurrentBookProvider::init();
    auto resource = provider->imageResourceForNaturalSize({ 10, 10 }, 1, OsValue("x"), {});
    EXPECT_EQ(resource, provider->imageResourceForNaturalSize({ 500, 80 }, 3, OsValue(), {}));
    EXPECT_EQ(resource, provider->intrinsicImageResourceForInstance(OsValue(), {}));
    EXPECT_EQ(resource->newImageResourceWithSize({ 1, 1 }), resource);
    provider->imageResource()->removeInterest();
    EXPECT_EQ(provider->imageResource()->interestCount(), 0);

    OsUserDefaults::standardUserDefaults()->setBool(true, kHXRecentBooksForceEmptyDefaultsKey);
    provider->updateGeneratingCurrentBookSnapshot(true);
    EXPECT_FALSE(provider->generatingCurrentBookSnapshot()->value().boolValue());
    OsUserDefaults::standardUserDefaults()->setBool(false, kHXRecentBooksForceEmptyDefaultsKey);
    EXPECT_TRUE(provider->generatingCurrentBookSnapshot()->value().boolValue());
}
