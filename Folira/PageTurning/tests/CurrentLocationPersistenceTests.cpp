#include "BookProviding.h"
#include "CurrentLocationPersistenceService.h"
#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"
#include "OsTestSupport.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PageTurningFixtures.h"

#include <gtest/gtest.h>

namespace {

struct PersistenceBooks : BookProviding {
    std::shared_ptr<BookEntity> book { pageTurningBook(3) };
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

// One session of the reader over an annotation store file: the provider
// and a started service, as the reader module makes them.
struct PersistenceSession {
    std::shared_ptr<PLAnnotationProvider> annotations;
    std::shared_ptr<CurrentLocationPersistenceService> service;

    explicit PersistenceSession(std::string const& path)
        : annotations(PLAnnotationProvider::create(path))
    {
        annotations->loadObjectra();
        service = CurrentLocationPersistenceService::create(annotations->privateUserEditMOC(), std::make_shared<PersistenceBooks>(), annotations);
        service->start();
    }
    // Reads the book's record on the store's queue.
    template<class Read> void withRecord(Read read) const
    {
        annotations->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForGlobalAnnotationWithAssetID("turning"));
            auto results = context->executeFetchRequest(request);
            if (results && !results->empty())
                read(*std::static_pointer_cast<PLAnnotation>(results->front()));
        });
    }
    std::string storedCFI() const
    {
        std::string cfi;
        withRecord([&](PLAnnotation& record) { cfi = record.annotationLocation().value_or(""); });
        return cfi;
    }
};

std::string storePath()
{
    return (OsTestMakeTemporaryFolder("annotations") / "annotations.sqlite").string();
}

} // namespace

TEST(CurrentLocationPersistence, APositionWrittenAfterATurnReadsBackInTheNextSession)
{
    auto path = storePath();
    {
        PersistenceSession first(path);
        // Nothing stored yet: the first document, far in the past.
        auto initial = first.service->persistedLocation();
        EXPECT_EQ(initial->pageLocation(), PageLocation(1, 0));
        EXPECT_EQ(initial->modificationDate(), OsDate::distantPast());

        first.service->update(PageLocation(2, 5), 0.4f, OsDate::now());
        ASSERT_EVENTUALLY(first.service->persistedLocation()->pageLocation() == PageLocation(2, 5));
        EXPECT_FLOAT_EQ(first.service->persistedLocation()->readingProgress(), 0.4f);
        first.service->bookHasClosed();
        first.service->update(PageLocation(2, 6), 0.5f, OsDate::now());
        OsTestRunMainLoopUntil([] { return false; }, 0.2);
        EXPECT_EQ(first.service->persistedLocation()->pageLocation(), PageLocation(2, 5));
    }
    PersistenceSession second(path);
    ASSERT_EVENTUALLY(second.service->persistedLocation()->pageLocation() == PageLocation(2, 5));
    EXPECT_EQ(second.service->persistedLocation()->documentOrdinal(), 2);
    EXPECT_FLOAT_EQ(second.service->persistedLocation()->readingProgressHighWaterMark(), 0.4f);
}

TEST(CurrentLocationPersistence, ReturningToAnEarlierCFIAfterAPageWriteIsWrittenAgain)
{
    PersistenceSession session(storePath());
    auto cfiA = std::string("epubcfi(/6/4!/4/2)");
    session.service->update(cfiA, 0.1f, OsDate::now(), false);
    ASSERT_EVENTUALLY(session.storedCFI() == cfiA);
    EXPECT_EQ(session.service->lastSynchronizedLocation(), cfiA);

    // A page write clears the record's CFI and marks it unsynchronised...
    session.service->update(PageLocation(1, 3), 0.2f, OsDate::now());
    ASSERT_EVENTUALLY(session.storedCFI().empty() && session.service->persistedLocation()->pageLocation() == PageLocation(1, 3));
    // ...so the reader coming back to the first CFI is a real change.
    session.service->update(cfiA, 0.1f, OsDate::now(), false);
    ASSERT_EVENTUALLY(session.storedCFI() == cfiA);
    EXPECT_FALSE(session.service->persistedLocation()->pageLocation());

    // The same CFI again is skipped: the modification date stays.
    std::optional<OsDate> before;
    session.withRecord([&](PLAnnotation& record) { before = record.userModificationDate(); });
    session.service->update(cfiA, 0.9f, OsDate(before->secondsSinceReferenceDate + 100), false);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    std::optional<OsDate> after;
    session.withRecord([&](PLAnnotation& record) { after = record.userModificationDate(); });
    EXPECT_EQ(before, after);

    // Written with the avoid-sync mark, the same CFI arrives again for
    // synchronisation and is written once more.
    auto cfiB = std::string("epubcfi(/6/6!/4/8)");
    session.service->update(cfiB, std::nullopt, OsDate::now(), true);
    ASSERT_EVENTUALLY(session.storedCFI() == cfiB);
    EXPECT_FALSE(session.service->lastSynchronizedLocation());
    session.service->update(cfiB, std::nullopt, OsDate::now(), false);
    ASSERT_EVENTUALLY(session.service->lastSynchronizedLocation() == cfiB);
}

TEST(CurrentLocationPersistence, PageUserDataRoundTripsAndBadDataDecodesToNothing)
{
    auto data = CurrentLocationPersistenceService::encodeUserData(PageLocation(4, 17));
    ASSERT_TRUE(data);
    EXPECT_EQ(OsPropertyListDetectFormat(*data), OsPropertyListFormat::Binary);
    EXPECT_EQ(CurrentLocationPersistenceService::decodeUserData(data), PageLocation(4, 17));

    auto plist = [](OsDictionary root) { return *OsPropertyListSerialize(OsValue(root), OsPropertyListFormat::Binary); };
    OsDictionary super { { "class", OsValue("RDLocation") }, { "ordinal", OsValue(int64_t(3)) } };
    struct Case {
        std::string name;
        std::optional<OsData> data;
    };
    for (auto const& row : std::vector<Case> {
             { "none", std::nullopt },
             { "empty", OsData() },
             { "garbage", [] { std::string text = "not a property list"; return OsData(text.begin(), text.end()); }() },
             { "a location without page", plist(OsDictionary { { "class", OsValue("RDLocation") }, { "ordinal", OsValue(int64_t(3)) } }) },
             { "no offset", plist(OsDictionary { { "class", OsValue("RDPageLocation") }, { "super", OsValue(super) } }) },
             { "text offset", plist(OsDictionary { { "class", OsValue("RDPageLocation") }, { "pageOffset", OsValue("2") }, { "super", OsValue(super) } }) },
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(CurrentLocationPersistenceService::decodeUserData(row.data));
    }
}

TEST(CurrentLocationPersistence, RecordsThatCannotBecomeAPositionAreSkippedNotFatal)
{
    auto path = storePath();
    {
        auto annotations = PLAnnotationProvider::create(path);
        annotations->loadObjectra();
        annotations->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            // A reading position without a document or a date.
            auto broken = annotations->insertAnnotationWithAssetID("turning", kPLAnnotationCreatorIdentifier_Folira, {}, context);
            broken->setAnnotationType(PLAnnotation::GlobalReadingPosition);
            annotations->saveManagedObjectContext(context);
        });
    }
    PersistenceSession session(path);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(session.service->persistedLocation()->modificationDate(), OsDate::distantPast());
    // Writing through it makes it a position.
    session.service->update(PageLocation(3, 1), std::nullopt, OsDate::now());
    ASSERT_EVENTUALLY(session.service->persistedLocation()->pageLocation() == PageLocation(3, 1));
}
