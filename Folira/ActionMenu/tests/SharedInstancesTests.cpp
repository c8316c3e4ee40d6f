#include "AudiobookNowPlayingSharedStateProvider.h"
#include "OsGraphicsContext.h"
#include "SharedInstances.h"
#include "WidgetDataCacheManager.h"

#include <gtest/gtest.h>

#include <thread>

TEST(SharedInstances, EachIsMadeOnceWhateverThreadAsksFirst)
{
    std::shared_ptr<WidgetDataCacheManaging> fromThreads[2];
    std::thread a([&] { fromThreads[0] = widgetDataCacheManager(); });
    std::thread b([&] { fromThreads[1] = widgetDataCacheManager(); });
    a.join();
    b.join();
    EXPECT_TRUE(fromThreads[0]);
    EXPECT_EQ(fromThreads[0], fromThreads[1]);
    EXPECT_EQ(fromThreads[0], widgetDataCacheManager());

    auto const& state = AudiobookNowPlayingSharedStateProvider::shared();
    EXPECT_EQ(state, AudiobookNowPlayingSharedStateProvider::shared());
    EXPECT_TRUE(state->isAccessLockFree());
    EXPECT_EQ(state->observerCount(), 0u);
}

TEST(WidgetDataCacheManager, KeepsCoversPerBookKindAndScaleAndRefusesPathNames)
{
    auto const& cache = widgetDataCacheManager();
    OsData png { 0x89, 'P', 'N', 'G' };
    EXPECT_FALSE(cache->hasImage("book-1", WidgetDataCacheManaging::ImageKind::cover, 2));
    EXPECT_TRUE(cache->storeImage(png, "book-1", WidgetDataCacheManaging::ImageKind::cover, 2));
    EXPECT_TRUE(cache->hasImage("book-1", WidgetDataCacheManaging::ImageKind::cover, 2));
    EXPECT_FALSE(cache->hasImage("book-1", WidgetDataCacheManaging::ImageKind::backdrop, 2));
    EXPECT_FALSE(cache->hasImage("book-1", WidgetDataCacheManaging::ImageKind::cover, 3));
    EXPECT_FALSE(cache->storeImage(png, "../escape", WidgetDataCacheManaging::ImageKind::cover, 2));
}
