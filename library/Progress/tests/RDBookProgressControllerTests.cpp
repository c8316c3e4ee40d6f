// Progress texts of books and audiobooks, from stored annotations and the
// media library.
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "RDBookProgressController.h"
#include "RDMediaLibraryCache.h"

#include "OsManagedObjectContext.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

TEST(RDBookProgressController, BookTexts)
{
    struct Case {
        bool isNew;
        double progress;
        char const* text;
    };
    for (auto const& c : std::vector<Case> {
             { true, 0.5, "New" }, { false, 0, "Just started" }, { false, double(0.012f), "Just started" },
             { false, double(0.02f), "2% read" }, { false, 0.42, "42% read" }, { false, double(0.99f), "99% read" },
             { false, double(0.996f), "Finished" }, { false, 1.5, "" }, { false, DBL_MAX, "" } })
        EXPECT_EQ(RDBookProgressController::bookProgressText(c.isNew, c.progress), c.text) << c.progress;
}

TEST(RDBookProgressController, AudiobookTexts)
{
    struct Case {
        double remaining, rate;
        char const* text;
    };
    double const duration = 36000;
    for (auto const& c : std::vector<Case> { { 59.4, 1, "1 min left" }, { 0.4, 1, "Finished" }, { 3600, 1, "1 hr left" },
             { 3601, 1, "1 hr, 1 min left" }, { 5400, 1.5, "1 hr left" }, { 35990, 1, "Just started" } })
        EXPECT_EQ(RDBookProgressController::audiobookProgressText(false, c.remaining, duration, c.rate), c.text) << c.remaining;
    EXPECT_EQ(RDBookProgressController::audiobookProgressText(true, 100, duration, 1), "New");
}

TEST(RDBookProgressController, StoredProgressIsReadFromStringsAndNumbers)
{
    struct Case {
        OsValue progress, highWater;
        double expected;
    };
    for (auto const& c : std::vector<Case> { { OsValue("0.42"), OsValue(), double(0.42f) }, { OsValue(0.42), OsValue(), double(0.42f) },
             { OsValue(), OsValue("0.7"), double(0.7f) }, { OsValue(), OsValue(int64_t(1)), 1.0 }, { OsValue("3"), OsValue(), 1.0 },
             { OsValue(-2.0), OsValue(), 0.0 }, { OsValue(), OsValue(), DBL_MAX } })
        EXPECT_EQ(RDBookProgressController::progressFromAnnotationValues(c.progress, c.highWater), c.expected);
}

TEST(RDBookProgressController, TextsComeFromTheAnnotationStoreAndTheMediaLibrary)
{
    auto provider = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("annotations") / "AEAnnotation.sqlite").string());
    RDBookProgressController::preWarmWithAnnotationProvider(provider);
    provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
        auto annotation = provider->insertAnnotationWithAssetID("B1", kPLAnnotationCreatorIdentifier_Folira, "uuid-1", context);
        annotation->setAnnotationType(PLAnnotation::GlobalReadingPosition);
        annotation->setValueForKey(kPLAnnotationReadingProgress, OsValue("0.42"));
        provider->saveManagedObjectContext(context);
    });

    auto textFor = [](RDLibraryAsset const& asset) {
        std::optional<std::string> text;
        RDBookProgressController::progressStringForLibraryAsset(asset, [&](std::string value) { text = value; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return text.has_value(); }));
        return text.value_or("<none>");
    };
    RDLibraryAsset book;
    book.assetID = "B1";
    book.contentType = 1;
    EXPECT_EQ(textFor(book), "42% read");
    book.assetID = "B2";
    EXPECT_EQ(textFor(book), "Just started");
    book.isSample = true;
    EXPECT_EQ(textFor(book), "Sample");

    RDLibraryAsset audiobook;
    audiobook.assetID = "AB1";
    audiobook.contentType = 6;
    EXPECT_EQ(textFor(audiobook), "");
    RDMediaLibraryCache::sharedInstance()->registerAsset({ "AB1", false, true, RDMediaLibraryCollection { 0, 0, 3601, 36000 } });
    EXPECT_EQ(textFor(audiobook), "1 hr, 1 min left");
    audiobook.isSample = true;
    EXPECT_EQ(textFor(audiobook), "Sample");
}
