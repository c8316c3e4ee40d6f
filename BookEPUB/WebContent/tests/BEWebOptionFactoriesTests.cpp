#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "PLBookInfoSnapshot.h"
#include "RDFlowingBookLayoutConfiguration.h"

#include <gtest/gtest.h>

TEST(BEWebOptionFactories, PaginationModeFollowsLayoutDirectionAndFixedLayout)
{
    struct Case {
        bool scroll;
        bool rightToLeft;
        bool fixedLayout;
        uint64_t mode;
    };
    Case const cases[] = {
        { false, false, false, 2 },
        { false, true, false, 3 },
        { true, false, false, 0 },
        { true, true, false, 0 },
        { false, true, true, 1 },
        { true, false, true, 1 },
    };
    RDFlowingBookLayoutConfiguration configuration;
    configuration.gutterWidth = 40;
    configuration.usePaginationLineGrid = true;
    configuration.layout = RDFlowingBookLayoutConfiguration::HorizontalScrollLayout;
    OsSize size { 600, 800 };
    for (auto const& row : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << row.scroll << " rtl " << row.rightToLeft << " fixed " << row.fixedLayout);
        auto snapshot = PLBookInfoSnapshot::create();
        snapshot->setRdPageProgressionDirection(row.rightToLeft ? 1 : 0);
        snapshot->setIsFixedLayout(row.fixedLayout);
        snapshot->setObeyPageBreaks(true);
        snapshot->setShouldAllowRemoteInspection(true);
        snapshot->setFixedLayoutWidth(1024);
        snapshot->setFixedLayoutHeight(768);
        configuration.isScroll = row.scroll;
        auto options = BEWebViewFactoryPaginationOptions::paginationOptionsForBookInfoSnapshot(*snapshot, configuration, size);
        EXPECT_EQ(options->mode(), row.mode);
        if (row.fixedLayout) {
            // The page's own size, whatever the configuration says.
            EXPECT_EQ(options->fixedLayoutSize(), (OsSize { 1024, 768 }));
            EXPECT_EQ(options->viewportWidth(), 1024);
            EXPECT_EQ(options->pageLength(), 0);
            EXPECT_EQ(options->gapBetweenPages(), 0);
            EXPECT_FALSE(options->respectPageBreaks());
            EXPECT_FALSE(options->isHorizontalScroll());
        } else {
            EXPECT_EQ(options->pageLength(), 600);
            EXPECT_EQ(options->viewportWidth(), 600);
            EXPECT_EQ(options->gapBetweenPages(), 40);
            EXPECT_TRUE(options->respectPageBreaks());
            EXPECT_TRUE(options->usePaginationLineGrid());
            EXPECT_TRUE(options->developerExtrasEnabled());
            EXPECT_TRUE(options->isHorizontalScroll());
            EXPECT_EQ(options->contentLayoutSize(), size);
        }
    }
}

TEST(BEWebOptionFactories, CleanupAndCFIOptionsComeFromSnapshotAndStyle)
{
    RDFlowingBookLayoutConfiguration configuration;
    configuration.style = { 3, "Serif" };
    configuration.fontSize = 18;
    auto snapshot = PLBookInfoSnapshot::create();
    snapshot->setRespectImageSizeClass("big");
    snapshot->setRespectImageSizeClassIsPrefix(true);
    snapshot->setBookLanguage("ja");
    snapshot->setAssetID("ASSET");
    snapshot->setManifestId("chapter2");

    auto cleanup = BEContentCleanupJSOptions::cleanupJSOptionsForBookInfoSnapshot(*snapshot, configuration);
    EXPECT_EQ(cleanup->mode(), 2u);
    EXPECT_EQ(cleanup->respectImageSizeClass(), "big");
    EXPECT_TRUE(cleanup->respectImageSizeClassIsPrefix());
    EXPECT_EQ(cleanup->justification(), 3u);
    EXPECT_EQ(cleanup->fontFamily(), "Serif");
    EXPECT_EQ(cleanup->fontSize(), 18);
    EXPECT_EQ(cleanup->language(), "ja");
    snapshot->setIsFixedLayout(true);
    EXPECT_EQ(BEContentCleanupJSOptions::cleanupJSOptionsForBookInfoSnapshot(*snapshot, configuration)->mode(), 3u);

    // Without a spine index in the package, the spine index is 0.
    auto cfi = BECFIUtilitiesJSOptions::cfiUtilitiesJSOptionsForBookInfoSnapshot(*snapshot, 4);
    EXPECT_EQ(cfi->manifestId(), "chapter2");
    EXPECT_EQ(cfi->assetId(), "ASSET");
    EXPECT_EQ(cfi->chapterIndex(), 4u);
    EXPECT_EQ(cfi->spineIndex(), 0u);
    snapshot->setSpineIndexInPackage(7);
    EXPECT_EQ(BECFIUtilitiesJSOptions::cfiUtilitiesJSOptionsForBookInfoSnapshot(*snapshot, 4)->spineIndex(), 7u);
}
