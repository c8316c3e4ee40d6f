// The cover cache on disk, its fetches through registered URLs (one answer
// under a time-out, late answers still stored), generic covers drawn from
// title and author, and the template views' cover resources.
#include "HXCacheManager.h"
#include "HXURLSchemeHandling.h"
#include "LYUTransaction.h"
#include "RDCoverResourceProvider.h"
#include "RDGenericBookCover.h"

#include "OsGraphicsContext.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace CoverCacheTestsDetail {
OsImage solidCover(int width, int height, OsColor color)
{
    OsImageContext context({ double(width), double(height) }, 1, true);
    context.context().setFillColor(color);
    context.context().fillRect({ { 0, 0 }, { double(width), double(height) } });
    return context.image();
}

class CoverTestHandler : public HXURLSchemeHandling {
public:
    bool canFetchCoverForURL(std::string const& url) const override { return url.rfind("test://", 0) == 0; }
    void fetchCoverForURL(std::string const&, std::function<void(std::optional<OsData>)> completion) override
    {
        ++asked;
        if (delay < 0)
            return;   // never answers
        auto data = *solidCover(60, 90, OsColor::colorWithRGBA(1, 0, 0)).pngData();
        OsDispatchQueue::global()->after(OsSeconds(delay), [completion, data] { completion(data); });
    }
    std::atomic<int> asked { 0 };
    double delay { 0 };
};

struct CoverFetchResult {
    std::mutex lock;
    int calls = 0;
    std::optional<BICDescribedImage> last;
    HXCacheManager::FetchCompletion completion()
    {
        return [this](std::optional<BICDescribedImage> result) {
            std::lock_guard guard(lock);
            ++calls;
            last = std::move(result);
        };
    }
    int count()
    {
        std::lock_guard guard(lock);
        return calls;
    }
};

std::shared_ptr<HXCacheManager> coverCacheIn(std::string const& name)
{
    auto cache = HXCacheManager::create();
    cache->setCacheFolder((OsTestMakeTemporaryFolder(name) / "covers").string());
    return cache;
}

struct CoverResourceObserver : LYUImageResourceObserving {
    std::atomic<int> images { 0 }, sizes { 0 };
    std::atomic<bool> sizeInTransaction { false };
    void imageResourceDidChangeImage(LYUImageResource&) override { ++images; }
    void imageResourceDidChangeIntrinsicSize(LYUImageResource&) override
    {
        ++sizes;
        sizeInTransaction = LYUTransaction::isInTransaction();
    }
};
}

using namespace CoverCacheTestsDetail;

TEST(HXCacheManager, StoresCoversOnDiskAndHandsThemOutAtTheSizeAsked)
{
    auto cache = coverCacheIn("disk");
    auto cover = BICDescribedImage::describedImageWithIdentifier("../../etc/passwd", { 400, 600 }, 0);
    cover.image = solidCover(400, 600, OsColor::colorWithRGBA(0, 0, 1));
    cover.quality = 203;
    cache->addDescribedImages({ cover });
    cache->waitUntilIdle();
    auto path = cache->storedFilePathForIdentifier("../../etc/passwd");
    ASSERT_TRUE(path);
    EXPECT_EQ(std::filesystem::path(*path).parent_path(), std::filesystem::path(cache->cacheFolder()));   // a digest names the file
    EXPECT_DOUBLE_EQ(*cache->metadataForIdentifier("../../etc/passwd")->intrinsicAspectRatio, 1.5);

    // A worse cover does not replace it; a fetch fits it into the size asked.
    auto worse = cover;
    worse.image = solidCover(10, 10, OsColor::colorWithWhite(1));
    worse.quality = 5;
    cache->addDescribedImages({ worse });
    CoverFetchResult result;
    auto request = BICDescribedImage::describedImageWithIdentifier("../../etc/passwd", { 100, 100 }, 0);
    cache->fetchCGImageFor(request, request, 5, true, result.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return result.count() == 1; }));
    ASSERT_TRUE(result.last && result.last->image);
    EXPECT_EQ(result.last->image->pixelWidth(), 66);
    EXPECT_EQ(result.last->image->pixelHeight(), 100);
    EXPECT_FALSE(result.last->isGeneric);

    cache->incrementVersionForIdentifiers({ "../../etc/passwd" });
    cache->waitUntilIdle();
    EXPECT_FALSE(cache->storedFilePathForIdentifier("../../etc/passwd"));
}

TEST(HXCacheManager, FetchesThroughTheHandlerOnceAndFallsBackToAGenericCover)
{
    auto cache = coverCacheIn("fetch");
    auto handler = std::make_shared<CoverTestHandler>();
    cache->setProtocolHandler(handler);
    cache->setGenericCoverInfoProvider([](std::string const& identifier) -> std::optional<HXGenericCoverInfo> {
        if (identifier == "unknown")
            return std::nullopt;
        return HXGenericCoverInfo { "A Title", "An Author", "en", false, false, "" };
    });
    cache->addURLs({ { "A1", "test://a1" }, { "SLOW", "test://slow" } }, 0, 7, std::nullopt);

    CoverFetchResult fetched;
    auto request = BICDescribedImage::describedImageWithIdentifier("A1", { 0, 0 }, 0);
    cache->fetchCGImageFor(request, request, 5, true, fetched.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return fetched.count() == 1; }));
    EXPECT_EQ(fetched.last->quality, 7);
    EXPECT_FALSE(fetched.last->filePath.empty());

    // A handler slower than the time-out: one generic answer, the late cover stored.
    handler->delay = 0.5;
    CoverFetchResult slow;
    auto slowRequest = BICDescribedImage::describedImageWithIdentifier("SLOW", { 200, 300 }, 0);
    cache->fetchCGImageFor(slowRequest, slowRequest, 0.05, true, slow.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return slow.count() == 1; }));
    EXPECT_TRUE(slow.last && slow.last->isGeneric);
    EXPECT_EQ(slow.last->image->pixelWidth(), 200);
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return cache->storedFilePathForIdentifier("SLOW").has_value(); }));
    cache->waitUntilIdle();
    EXPECT_EQ(slow.count(), 1);

    CoverFetchResult nothing;
    auto unknown = BICDescribedImage::describedImageWithIdentifier("unknown", { 10, 10 }, 0);
    cache->fetchCGImageFor(unknown, unknown, 1, true, nothing.completion());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return nothing.count() == 1; }));
    EXPECT_FALSE(nothing.last);
}

TEST(RDGenericBookCover, DrawsTitleAndAuthorOnAStableTemplate)
{
    EXPECT_EQ(RDGenericBookCoverTemplateNameForItemID("book-1"), RDGenericBookCoverTemplateNameForItemID("book-1"));
    EXPECT_TRUE(RDGenericBookCoverTemplateNameValid(RDGenericBookCoverTemplateNameForItemID("book-1")));
    EXPECT_FALSE(RDGenericBookCoverTemplateNameValid("no-such-template"));
    EXPECT_EQ(RDGenericBookCoverLayoutFromLanguageAndVerticality("ja-JP", true), RDGenericBookCoverLayout::Vertical);
    EXPECT_EQ(RDGenericBookCoverLayoutFromLanguageAndVerticality("en", true), RDGenericBookCoverLayout::Horizontal);
    EXPECT_FALSE(RDGenericBookCoverCreateImage("T", "A", 0, { 0, 100 }));

    auto image = RDGenericBookCoverCreateImageWithTemplate("Winter Harbour", "Ada Lane", 2, false, RDGenericBookCoverLayout::Horizontal, "linen",
        { 200, 300 });
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 200);
    // The title's area holds text: pixels darker than the linen background.
    auto background = image->bitmap()->pixel(2, 2);
    int differing = 0;
    for (int y = 36; y < 130; ++y)
        for (int x = 18; x < 182; ++x)
            differing += image->bitmap()->pixel(x, y) != background;
    EXPECT_GT(differing, 50);
}

TEST(RDCoverResource, SizesInterestAndContents)
{
    auto cache = coverCacheIn("resources");
    auto provider = RDCoverResourceProvider::create(cache);
    EXPECT_FALSE(provider->imageResourceForNaturalSize({ 100, 150 }, 2, OsValue(int64_t(5)), {}));
    EXPECT_FALSE(provider->imageResourceForNaturalSize({ 0, 150 }, 2, OsValue("A1"), {}));
    EXPECT_FALSE(provider->intrinsicImageResourceForInstance(OsValue(), {}));

    auto known = RDCoverResource::initWithQueue(OsDispatchQueue::createSerial("q"), provider->notifyQueue(), "A1", { 100, 150 }, 2, 1.5, cache);
    auto content = known->imageContentWithOptions(3);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->intrinsicSize, (OsSize { 100, 150 }));
    EXPECT_EQ(content->flags, 0);

    auto resource = std::dynamic_pointer_cast<RDCoverResource>(provider->imageResourceForNaturalSize({ 100, 150 }, 2, OsValue("NONE"), {}));
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->imageContentWithOptions(3)->flags, 1);
    EXPECT_FALSE(resource->imageContentWithOptions(1));
    auto observer = std::make_shared<CoverResourceObserver>();
    resource->addObserver(observer);
    resource->loadedImage(solidCover(600, 900, OsColor::colorWithWhite(0.5)));
    EXPECT_EQ(resource->intrinsicSize(), (OsSize { 100, 150 }));
    EXPECT_EQ((std::pair { observer->images.load(), observer->sizes.load() }), (std::pair { 1, 1 }));
    EXPECT_TRUE(observer->sizeInTransaction);
    resource->loadedImage(solidCover(600, 900, OsColor::colorWithWhite(0.5)));
    EXPECT_EQ((std::pair { observer->images.load(), observer->sizes.load() }), (std::pair { 2, 1 }));

    resource->removeInterest();   // at 0: nothing
    resource->addInterest();
    resource->addInterest();
    resource->removeInterest();
    EXPECT_TRUE(resource->coverImage());
    resource->removeInterest();
    EXPECT_FALSE(resource->coverImage());

    // No cover anywhere: one fetch at a time, and the resource stays empty.
    auto fresh = std::dynamic_pointer_cast<RDCoverResource>(provider->imageResourceForNaturalSize({ 50, 75 }, 1, OsValue("NONE"), {}));
    EXPECT_FALSE(fresh->loadImage());
    EXPECT_FALSE(fresh->loadImage());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !fresh->isLoadingForTesting(); }));
    EXPECT_FALSE(fresh->coverImage());

    // A cover handed over from a loaded resource reaches the cache.
    std::atomic<int> added { 0 };
    HXCacheManagerAddImageResource(cache, resource, "", [&] { ++added; });
    EXPECT_EQ(added, 0);
    resource->loadedImage(solidCover(60, 90, OsColor::colorWithWhite(0.2)));
    HXCacheManagerAddImageResource(cache, resource, "handed", [&] { ++added; });
    EXPECT_EQ(added, 1);
    cache->waitUntilIdle();
    EXPECT_TRUE(cache->storedFilePathForIdentifier("handed"));
}
