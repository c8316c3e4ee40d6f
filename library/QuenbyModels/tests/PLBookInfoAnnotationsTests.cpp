#include "AssetEngineLibraryMgr.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsTestEpubBuilder.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "PLAnnotation.h"
#include "PLAnnotationLocation.h"
#include "PLAnnotationProvider.h"
#include "PLBookInfo.h"
#include "PLEpubInfoSource.h"
#include "RDDocument.h"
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

namespace PLBookInfoAnnotationsTestsDetail {

// A parsed record in a main-queue context (annotation work runs on the main
// thread) with a provider of its own.
struct AnnotatedBook {
    std::shared_ptr<AssetEngineLibraryMgr> manager = AssetEngineLibraryMgr::create();
    std::shared_ptr<PLEpubInfoSource> source;
    std::shared_ptr<OsManagedObjectContext> context;
    std::shared_ptr<PLBookInfo> book;
    std::shared_ptr<PLAnnotationProvider> provider;

    explicit AnnotatedBook(OsTestEpubBuilder const& builder, std::string const& key = "ANNOTATED")
    {
        AssetEngine::sharedInstance()->setLibraryMgr(manager);
        auto folder = OsTestMakeTemporaryFolder("annotated") / "book.epub";
        EXPECT_TRUE(builder.writeFolder(folder));
        auto url = OsURL::fileURL(folder.string());
        manager->setAssetIDForAssetAtURL(key, url);
        source = PLEpubInfoSource::create("Annotated");
        context = OsManagedObjectContext::create(OsManagedObjectContextConcurrencyType::MainQueue);
        context->setPersistentStoreCoordinator(source->persistentContainer()->persistentStoreCoordinator());
        auto result = source->bookInfoForURL(url, context);
        EXPECT_TRUE(result && *result);
        if (result)
            book = *result;
        provider = PLAnnotationProvider::create((OsTestMakeTemporaryFolder("annotated-store") / "PLAnnotation.sqlite").string());
        if (book)
            book->setAnnotationProvider(provider);
    }

    std::shared_ptr<PLAnnotation> insert(int64_t type, std::string const& cfi, int64_t ordinal)
    {
        auto const& ui = provider->uiManagedObjectContext();
        auto annotation = provider->insertAnnotationWithAssetID(book->databaseKey(), kPLAnnotationCreatorIdentifier_Folira, {}, ui);
        annotation->setAnnotationType(type);
        annotation->setValueForKey("annotationLocation", cfi);
        annotation->setValueForKey("plLocationRangeStart", OsValue(ordinal));
        return annotation;
    }
};

}

TEST(PLBookInfoAnnotations, AddExpandDeleteAndTheNotesList)
{
    using namespace PLBookInfoAnnotationsTestsDetail;
    AnnotatedBook fixture { OsTestEpubBuilder() };
    ASSERT_TRUE(fixture.book);
    auto& book = *fixture.book;
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setInteger(3, "RDDefaultHighlightColor");
    defaults->setBool(true, "RDDefaultUnderlineState");

    EXPECT_FALSE(book.addAnnotation(PLAnnotation::Highlight, nullptr, "x", "x"));
    EXPECT_FALSE(book.addAnnotation(PLAnnotation::Highlight, RDLocation::create(-1), "x", "x"));
    auto note = book.addAnnotation(PLAnnotation::Highlight, *RDEpubCFILocation::locationForCFI("epubcfi(/6/4!/4/2/1:0)"), "selected", "around it");
    auto plain = book.addAnnotation(PLAnnotation::Highlight, *RDEpubCFILocation::locationForCFI("epubcfi(/6/6!/4/2/1:0)"), "other", "");
    ASSERT_TRUE(note && plain);
    EXPECT_EQ(note->annotationAssetID(), book.databaseKey());
    EXPECT_EQ(note->integerForKey("annotationStyle"), 3);
    EXPECT_TRUE(note->boolForKey("annotationIsUnderline"));
    EXPECT_EQ(note->integerForKey("plLocationRangeStart"), 1);
    EXPECT_EQ(note->stringForKey("annotationSelectedText"), "selected");
    EXPECT_TRUE(fixture.provider->uiManagedObjectContext()->hasChanges()); // added, not saved
    note->setValueForKey("annotationNote", "my note");
    fixture.provider->saveManagedObjectContext(fixture.provider->uiManagedObjectContext());

    auto notes = book.annotationsOnMainQueue();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->annotationUuid(), note->annotationUuid());

    // Expanding moves the annotation but keeps its style.
    defaults->setInteger(5, "RDDefaultHighlightColor");
    book.expandAnnotation(note, *RDEpubCFILocation::locationForCFI("epubcfi(/6/6!/4/2/1:9)"), "longer selection", "");
    EXPECT_EQ(note->annotationLocation(), "epubcfi(/6/6!/4/2/1:9)");
    EXPECT_EQ(note->integerForKey("plLocationRangeStart"), 2);
    EXPECT_EQ(note->integerForKey("annotationStyle"), 3);
    book.expandAnnotation(note, nullptr, "ignored", "");
    EXPECT_EQ(note->stringForKey("annotationSelectedText"), "longer selection");

    book.deleteAnnotation(note);
    EXPECT_TRUE(book.annotationsOnMainQueue().empty());
    EXPECT_FALSE(fixture.provider->uiManagedObjectContext()->hasChanges()); // the deletion was saved
    EXPECT_EQ(annotationCount(fixture.provider), 1);
}

TEST(PLBookInfoAnnotations, RepeatedSpineEntriesMoveOlderAnnotationsOnce)
{
    using namespace PLBookInfoAnnotationsTestsDetail;
    // Before this parse the book had chapter1 once and chapter2 at ordinal 1;
    // now chapter1 is listed three times, so chapter2 sits at ordinal 3.
    OsTestEpubBuilder builder;
    builder.clearManifest()
        .addItem("c1", "chapter1.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("One"))
        .addItem("c2", "chapter2.xhtml", "application/xhtml+xml", OsTestEpubBuilder::chapter("Two"))
        .addItemref("c1")
        .addItemref("c1")
        .addItemref("c1")
        .addItemref("c2")
        .setNavDocument({ { "One", "chapter1.xhtml" }, { "Two", "chapter2.xhtml" } });
    AnnotatedBook fixture { builder };
    ASSERT_TRUE(fixture.book);
    auto& book = *fixture.book;
    auto documents = book.sortedDocuments();
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_FALSE(documents[0]->isDuplicateSpineEntry());
    EXPECT_TRUE(documents[0]->hasTocElements());
    EXPECT_TRUE(documents[1]->isDuplicateSpineEntry() && documents[2]->isDuplicateSpineEntry());
    EXPECT_FALSE(documents[2]->hasTocElements());

    auto highlight = fixture.insert(PLAnnotation::Highlight, "epubcfi(/6/4!/4/2/1:0)", 1);
    auto untouched = fixture.insert(PLAnnotation::Highlight, "epubcfi(/6/2!/4/2/1:0)", 0);
    fixture.insert(PLAnnotation::GlobalReadingPosition, "epubcfi(/6/4!/4/2/1:5)", 1);
    fixture.provider->saveManagedObjectContext(fixture.provider->uiManagedObjectContext());

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        book.checkAnnotationsForDuplicatedDocuments();
        EXPECT_EQ(highlight->annotationLocation(), "epubcfi(/6/8!/4/2/1:0)");
        EXPECT_EQ(highlight->integerForKey("plLocationRangeStart"), 3);
        EXPECT_TRUE(highlight->boolForKey(kPLAnnotationSpineIndexUpdated));
        EXPECT_EQ(highlight->annotationVersion(), kPLAnnotationVersion_5);
        EXPECT_EQ(untouched->annotationLocation(), "epubcfi(/6/2!/4/2/1:0)");
        auto read = book.readingLocation();
        auto position = std::dynamic_pointer_cast<RDEpubCFILocation>(read);
        ASSERT_TRUE(position) << read->description();
        EXPECT_EQ(position->cfiString(), "epubcfi(/6/8!/4/2/1:5)");
    }
    EXPECT_EQ(annotationCount(fixture.provider), 3);
}
