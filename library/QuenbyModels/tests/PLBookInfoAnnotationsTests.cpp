#include "AssetEngineLibraryMgr.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "PLAnnotation.h"
#include "PLAnnotationLocation.h"
#include "PLAnnotationProvider.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "RDEpubCFILocation.h"
#include "RDEpubLocation.h"
#include "RDPageLocation.h"

#include <atomic>

#include <gtest/gtest.h>

namespace PLBookInfoAnnotationsTestsDetail {

int64_t annotationCount(std::shared_ptr<PLAnnotationProvider> const& provider)
{
    int64_t count = -1;
    provider->performBlockOnUserSideQueueAndWait(
        [&](auto const& context) { count = context->countForFetchRequest(OsFetchRequest("PLAnnotation")).valueOr(-1); });
    return count;
}

}

TEST(PLBookInfoAnnotations, ReadingPositionIsStoredOnceAndReadByTheNextRun)
{
    using namespace PLBookInfoAnnotationsTestsDetail;
    auto manager = AssetEngineLibraryMgr::create();
    AssetEngine::sharedInstance()->setLibraryMgr(manager);
    auto folder = OsTestMakeTemporaryFolder("annotations") / "book.epub";
    ASSERT_TRUE(OsTestEpubBuilder().writeFolder(folder));
    auto url = OsURL::fileURL(folder.string());
    manager->setAssetIDForAssetAtURL("ANNO", url);
    auto source = PLEpubInfoSource::create("Annotations");
    auto context = source->newManagedObjectContextWithPrivateQueueConcurrency();
    auto result = source->bookInfoForURL(url, context);
    ASSERT_TRUE(result && *result);
    auto book = *result;
    auto storePath = (OsTestMakeTemporaryFolder("annotation-store") / "PLAnnotation.sqlite").string();

    auto provider = PLAnnotationProvider::create(storePath);
    context->performAndWait([&] {
        book->setAnnotationProvider(provider);
        EXPECT_EQ(book->readingLocation()->ordinal(), 0); // first document without a stored position
        auto position = *RDEpubCFILocation::locationForCFI("epubcfi(/6/4!/4/2/1:7)");
        book->setReadingLocation(position);
        book->setReadingLocation(*RDEpubCFILocation::locationForCFI("epubcfi(/6/4!/4/2/1:7)"));
    });
    EXPECT_EQ(annotationCount(provider), 1);

    auto nextRun = PLAnnotationProvider::create(storePath);
    context->performAndWait([&] {
        book->setAnnotationProvider(nextRun);
        auto read = std::dynamic_pointer_cast<RDEpubCFILocation>(book->readingLocation());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->cfiString(), "epubcfi(/6/4!/4/2/1:7)");
        // A new position replaces the one annotation.
        book->setReadingLocation(RDPageLocation::create(2, 5));
        auto page = std::dynamic_pointer_cast<RDPageLocation>(book->readingLocation());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->pageOffset(), 5u);
        // Positions beyond the book or negative are not taken.
        book->setReadingLocation(RDLocation::create(-1));
    });
    EXPECT_EQ(annotationCount(nextRun), 1);
}

TEST(PLBookInfoAnnotations, LocationStorageByKindAndType)
{
    auto provider = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("kinds") / "PLAnnotation.sqlite").string());
    provider->performBlockOnUserSideQueueAndWait([&](auto const& context) {
        auto annotation = provider->insertAnnotationWithAssetID("A", kPLAnnotationCreatorIdentifier_Folira, {}, context);
        ASSERT_TRUE(annotation);

        auto cfi = *RDEpubCFILocation::locationForCFI("epubcfi(/6/8!/4/2/1:0)");
        PLAnnotationLocation::setLocation(*annotation, cfi.get());
        EXPECT_EQ(annotation->annotationLocation(), cfi->cfiString());
        EXPECT_TRUE(annotation->dataForKey("plUserData").empty());
        EXPECT_EQ(annotation->integerForKey("plLocationRangeStart"), 3);
        EXPECT_TRUE(PLAnnotationLocation::isLocationSame(*annotation, *cfi));
        EXPECT_FALSE(PLAnnotationLocation::isLocationSame(*annotation, *RDPageLocation::create(3, 0)));

        auto range = RDEpubLocation::create();
        range->setOrdinal(2);
        range->setStartPath(OsArray { OsValue(int64_t(4)) });
        range->setEndPath(OsArray { OsValue(int64_t(6)) });
        PLAnnotationLocation::setLocation(*annotation, range.get());
        EXPECT_FALSE(annotation->annotationLocation());
        struct Case {
            int64_t type;
            bool singlePage;
        };
        for (auto c : { Case { PLAnnotation::Bookmark, true }, Case { PLAnnotation::GlobalReadingPosition, true },
                 Case { PLAnnotation::Highlight, false } }) {
            SCOPED_TRACE(c.type);
            annotation->setAnnotationType(c.type);
            auto read = std::dynamic_pointer_cast<RDEpubLocation>(PLAnnotationLocation::location(*annotation));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->ordinal(), 2);
            EXPECT_EQ(read->singlePage(), c.singlePage);
        }
        EXPECT_TRUE(PLAnnotationLocation::isLocationSame(*annotation, *range));

        // A CFI that does not parse falls back to the serialised form.
        annotation->setValueForKey("annotationLocation", "epubcfi(broken");
        EXPECT_TRUE(std::dynamic_pointer_cast<RDEpubLocation>(PLAnnotationLocation::location(*annotation)));
        PLAnnotationLocation::setLocation(*annotation, nullptr);
        EXPECT_FALSE(PLAnnotationLocation::location(*annotation));
    });
    EXPECT_LT(PLAnnotation::compareVersions("9", "10"), 0);
    EXPECT_EQ(PLAnnotation::compareVersions("5", "5"), 0);
}

TEST(PLBookInfoAnnotations, ModifierCreatesUnknownRecordsAndSavesAfterTheCompletion)
{
    auto storePath = (OsTestMakeTemporaryFolder("modify") / "PLAnnotation.sqlite").string();
    auto provider = PLAnnotationProvider::create(storePath);
    std::atomic<int> handed { -1 };
    provider->modifyAnnotationsWithUUIDs({ "U-1" }, 1, [&](auto const& annotations, auto const&, std::function<void()> completion) {
        handed = int(annotations.size());
        if (!annotations.empty()) {
            annotations.front()->setAnnotationType(PLAnnotation::Highlight);
            annotations.front()->setValueForKey("annotationAssetID", "BOOK");
            annotations.front()->setValueForKey("annotationNote", "a note");
        }
        completion();
    });
    auto countInUI = [&] {
        int64_t count = 0;
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(PLAnnotation::predicateForUserAnnotationsWithAssetID("BOOK", false));
        provider->uiManagedObjectContext()->performAndWait([&] { count = provider->uiManagedObjectContext()->countForFetchRequest(request).valueOr(0); });
        return count;
    };
    ASSERT_EVENTUALLY(countInUI() == 1);
    EXPECT_EQ(handed.load(), 1);

    // The same identifier again finds the stored record instead of adding one.
    std::atomic<bool> done { false };
    provider->modifyAnnotationsWithUUIDs({ "U-1" }, 1, [&](auto const& annotations, auto const&, std::function<void()> completion) {
        EXPECT_EQ(annotations.size(), 1u);
        if (!annotations.empty()) {
            EXPECT_EQ(annotations.front()->annotationNote(), "a note");
        }
        completion();
        done = true;
    });
    ASSERT_EVENTUALLY(done.load());
    EXPECT_EQ(countInUI(), 1);
    EXPECT_EQ(PLAnnotationProvider::create(storePath) != nullptr, true);
}
