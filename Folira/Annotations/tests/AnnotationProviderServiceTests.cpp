// The annotation service over a real annotation store: what it loads, what
// it publishes and on which queue, what its edits leave in the store.
#include "AnnotationProviderService.h"
#include "AnnotationStyleNumbers.h"
#include "BookAnnotationEntity.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "DocumentAnnotationsEntity.h"
#include "DocumentEntity.h"
#include "EngagementManager.h"
#include "HighlightAnnotationDetailEntity.h"
#include "OsDispatch.h"
#include "OsFetchRequest.h"
#include "OsManagedObjectContext.h"
#include "OsPropertyList.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "RDEpubLocation.h"
#include "ReadingAnalyticsProvider.h"
#include "SessionDonor.h"

#include <gtest/gtest.h>

namespace {

class AnnotationTestBookProvider : public BookProviding {
public:
    AnnotationTestBookProvider()
    {
        BookEntity::Properties properties;
        properties.assetID = "BOOK-1";
        for (int64_t ordinal = 0; ordinal < 3; ++ordinal)
            properties.linearDocuments.push_back(DocumentEntity::create("c" + std::to_string(ordinal) + ".xhtml", ordinal, false, "c" + std::to_string(ordinal)));
        properties.allDocuments = properties.linearDocuments;
        properties.allDocuments.push_back(DocumentEntity::create("notes.xhtml", 3, true, "notes"));
        m_book = BookEntity::create(properties);
    }
    std::shared_ptr<BookEntity> bookEntity() const override { return m_book; }

private:
    std::shared_ptr<BookEntity> m_book;
};

class RecordingAnalyticsProvider : public ReadingAnalyticsProvider {
public:
    void submitReadingActionEvent(int64_t viewType, bool) override
    {
        EXPECT_TRUE(OsDispatchQueue::isMainThread());
        viewTypes.push_back(viewType);
    }
    std::vector<int64_t> viewTypes;
};

struct StoredRecord {
    std::string uuid;
    int64_t type { PLAnnotation::Highlight };
    int64_t ordinal { 0 };
    std::optional<std::string> location;
    int64_t style { 3 };
    std::optional<std::string> note;
    OsData userData;
    std::string assetID { "BOOK-1" };
};

class AnnotationProviderServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        storePath = (OsTestMakeTemporaryFolder("annotations") / "PLAnnotation.sqlite").string();
        provider = PLAnnotationProvider::create(storePath);
        engagement = EngagementManager::create([this](std::string const& event, OsDictionary const& parameters) {
            std::lock_guard lock(eventsLock);
            events.emplace_back(event, parameters);
        });
        analytics = std::make_shared<RecordingAnalyticsProvider>();
    }

    std::shared_ptr<AnnotationProviderService> makeService()
    {
        auto service = AnnotationProviderService::create(provider, bookProvider, nullptr, provider, engagement, analytics);
        cancellables.insert(service->highlightChangePublisher().sink([this](AnnotationChange<HighlightAnnotationEntity> const& change) {
            EXPECT_TRUE(OsDispatchQueue::isMainThread());
            highlightChanges.push_back(change);
        }));
        cancellables.insert(service->bookmarkChangePublisher().sink([this](AnnotationChange<AnnotationEntity> const& change) {
            EXPECT_TRUE(OsDispatchQueue::isMainThread());
            bookmarkChanges.push_back(change);
        }));
        cancellables.insert(service->annotationsChangePublisher().sink([this](auto const&) {
            EXPECT_TRUE(OsDispatchQueue::isMainThread());
            ++modelSignals;
        }));
        return service;
    }

    void store(std::vector<StoredRecord> const& records)
    {
        provider->performBlockOnUserSideQueueAndWait([&](std::shared_ptr<OsManagedObjectContext> const& context) {
            for (auto const& r : records) {
                auto record = provider->insertAnnotationWithAssetID(r.assetID, kPLAnnotationCreatorIdentifier_Folira, r.uuid, context);
                record->setAnnotationType(r.type);
                record->setOrdinal(r.ordinal);
                record->setAnnotationLocation(r.location);
                record->setAnnotationStyle(r.style);
                record->setAnnotationNote(r.note);
                record->setUserModificationDate(OsDate::now());
                if (!r.userData.empty())
                    record->setPlUserData(r.userData);
            }
            ASSERT_TRUE(context->save());
        });
    }

    // Every stored record of the identifier, deleted ones included, as the
    // store has them after the last save.
    std::vector<std::shared_ptr<PLAnnotation>> storedRecords(std::string const& uuid)
    {
        std::vector<std::shared_ptr<PLAnnotation>> found;
        auto context = provider->uiManagedObjectContext();
        context->performAndWait([&] {
            OsFetchRequest request("PLAnnotation");
            request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
            for (auto const& object : context->executeFetchRequest(request).valueOr(std::vector<std::shared_ptr<OsManagedObject>>()))
                found.push_back(std::static_pointer_cast<PLAnnotation>(object));
        });
        return found;
    }

    int64_t storedCount()
    {
        int64_t count = 0;
        auto context = provider->uiManagedObjectContext();
        context->performAndWait([&] { count = context->countForFetchRequest(OsFetchRequest("PLAnnotation")).valueOr(-1); });
        return count;
    }

    // Waits until the private queue has run everything queued so far and
    // the main queue has applied what it handed over.
    void settle()
    {
        bool drained = false;
        provider->privateUserEditMOC()->perform([&] { OsDispatchQueue::main()->async([&] { drained = true; }); });
        ASSERT_EVENTUALLY(drained);
        // A save's merge into the private context queues one more turn.
        drained = false;
        provider->privateUserEditMOC()->perform([&] { OsDispatchQueue::main()->async([&] { drained = true; }); });
        ASSERT_EVENTUALLY(drained);
    }

    static OsData legacyUserData()
    {
        auto location = RDEpubLocation::create();
        location->setStartPath(OsArray { OsValue(int64_t(4)), OsValue(int64_t(2)) });
        location->setStartOffset(3);
        location->setEndPath(OsArray { OsValue(int64_t(4)), OsValue(int64_t(6)) });
        location->setEndOffset(9);
        return OsPropertyListSerialize(OsValue(*location->serializeLocationToDictionary()), OsPropertyListFormat::Binary).valueOr(OsData());
    }

    std::string storePath;
    std::shared_ptr<PLAnnotationProvider> provider;
    std::shared_ptr<AnnotationTestBookProvider> bookProvider = std::make_shared<AnnotationTestBookProvider>();
    std::shared_ptr<EngagementManager> engagement;
    std::mutex eventsLock;
    std::vector<std::pair<std::string, OsDictionary>> events;
    std::shared_ptr<RecordingAnalyticsProvider> analytics;
    std::set<OsAnyCancellable> cancellables;
    std::vector<AnnotationChange<HighlightAnnotationEntity>> highlightChanges;
    std::vector<AnnotationChange<AnnotationEntity>> bookmarkChanges;
    int modelSignals { 0 };
};

template<class Change, class Case> bool holds(Change const& change)
{
    return std::holds_alternative<Case>(change.value);
}

}

TEST_F(AnnotationProviderServiceTest, StartBuildsTheModelPerDocumentAndHoldsBackRecordsWithoutLocation)
{
    store({
        { .uuid = "B", .type = PLAnnotation::Bookmark, .ordinal = 0, .location = "epubcfi(/6/2[c0]!/4/2,/1:0,/1:4)" },
        { .uuid = "H", .ordinal = 1, .location = "epubcfi(/6/4[c1]!/4/2,/1:0,/1:9)", .style = 1, .note = "n" },
        { .uuid = "NONLINEAR", .ordinal = 3, .location = "epubcfi(/6/8[notes]!/4/2,/1:0,/1:2)" },
        { .uuid = "OTHERBOOK", .ordinal = 1, .location = "epubcfi(/6/4[c1]!/4/2,/1:0,/1:2)", .assetID = "BOOK-2" },
        { .uuid = "LEGACY", .ordinal = 2, .location = "", .userData = legacyUserData() },
        { .uuid = "UNKNOWN", .ordinal = 2, .location = "epubcfi_unknownlocation", .userData = OsPropertyListSerialize(OsValue(OsArray {}), OsPropertyListFormat::XML).valueOr(OsData()) },
        { .uuid = "HNEWEST", .ordinal = 2, .location = "epubcfi(/6/6[c2]!/4/2,/1:0,/1:3)", .style = 5 },
    });
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);

    auto model = service->bookAnnotationEntity();
    ASSERT_EQ(model->documentAnnotations().size(), 3u);
    EXPECT_EQ(model->documentAnnotationsEntityFor(0)->bookmarks().count("B"), 1u);
    auto highlight = model->documentAnnotationsEntityFor(1)->highlightFor("H");
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->style(), AnnotationStyle::green);
    EXPECT_TRUE(highlight->hasNoteText());
    EXPECT_FALSE(model->documentAnnotationsEntityContaining("NONLINEAR"));
    EXPECT_FALSE(model->documentAnnotationsEntityContaining("OTHERBOOK"));

    auto third = model->documentAnnotationsEntityFor(2);
    EXPECT_FALSE(third->highlightFor("LEGACY"));
    auto requests = third->serializedUpgradeAnnotations();
    ASSERT_TRUE(requests.contains("LEGACY"));
    for (auto key : { "startPath", "startOffset", "endPath", "endOffset" })
        EXPECT_TRUE(requests["LEGACY"].find(key)) << key;
    // Readable but not a dictionary: an empty request.
    ASSERT_TRUE(requests.contains("UNKNOWN"));
    EXPECT_TRUE(requests["UNKNOWN"].empty());

    // One bulk signal per ordinal that holds records, nothing per record.
    std::set<int64_t> updated;
    for (auto const& change : highlightChanges) {
        ASSERT_TRUE((holds<AnnotationChange<HighlightAnnotationEntity>, AnnotationChange<HighlightAnnotationEntity>::Updates>(change)));
        updated.insert(change.documentOrdinal());
    }
    EXPECT_EQ(updated, (std::set<int64_t> { 0, 1, 2, 3 }));
    EXPECT_TRUE(bookmarkChanges.empty());
    // Opening a book is not adding annotations.
    EXPECT_TRUE(analytics->viewTypes.empty());
    // The newest highlight's style is the default.
    EXPECT_EQ(service->currentHighlightStyle(), AnnotationStyle::purple);
}

TEST_F(AnnotationProviderServiceTest, EditsReachTheModelOnTheMainQueueAndSurviveReopeningTheStore)
{
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);

    // The model is observed from the main thread: every change to it must
    // come from there.
    auto document = service->bookAnnotationEntity()->documentAnnotationsEntityFor(1);
    cancellables.insert(document->highlightsPublisher().sink([](auto const&) { EXPECT_TRUE(OsDispatchQueue::isMainThread()); }));

    std::optional<std::string> created;
    bool called = false;
    service->highlight("epubcfi(/6/4[c1]!/4/2,/1:0,/1:12)", "A sentence.", "A sentence. And more.", AnnotationStyle::pink,
        [&](std::optional<std::string> identifier) {
            created = identifier;
            called = true;
        });
    service->bookmark("epubcfi(/6/2[c0]!/4/2/1:0)", 0, 4, AnnotationEventType::bookmarkButton);
    ASSERT_EVENTUALLY(called && document->highlights().size() == 1 && service->bookAnnotationEntity()->totalBookmarks() == 1);
    ASSERT_TRUE(created);
    auto highlight = document->highlightFor(*created);
    ASSERT_TRUE(highlight);
    EXPECT_EQ(highlight->style(), AnnotationStyle::pink);
    EXPECT_EQ(highlight->location(), "epubcfi(/6/4[c1]!/4/2,/1:0,/1:12)");
    EXPECT_EQ(service->currentHighlightStyle(), AnnotationStyle::pink);
    // Only the reader's own additions count, once each.
    EXPECT_EQ(analytics->viewTypes.size(), 2u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].second.find("interaction")->stringValue(), "menu");

    auto detail = service->highlightAnnotationDetail(*created);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->selectedText(), "A sentence.");
    EXPECT_EQ(detail->documentOrdinal(), 1);

    service->changeAnnotationStyle(*created, AnnotationStyle::underline);
    ASSERT_EVENTUALLY(highlight->style() == AnnotationStyle::underline);
    auto stored = storedRecords(*created);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->annotationStyle(), 6);
    EXPECT_TRUE(stored[0]->annotationIsUnderline());

    // A second reader over a reopened store sees what the first one wrote.
    auto bookmarkID = service->bookAnnotationEntity()->documentAnnotationsEntityFor(0)->bookmarks().begin()->first;
    service.reset();
    provider.reset();
    provider = PLAnnotationProvider::create(storePath);
    modelSignals = 0;
    auto reopened = makeService();
    reopened->start();
    ASSERT_EVENTUALLY(modelSignals == 1);
    auto again = reopened->bookAnnotationEntity()->documentAnnotationsEntityFor(1)->highlightFor(*created);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->style(), AnnotationStyle::underline);
    EXPECT_TRUE(reopened->bookAnnotationEntity()->documentAnnotationsEntityFor(0)->bookmarkFor(bookmarkID));

    reopened->deleteAnnotationsWithUUIDs({ *created });
    ASSERT_EVENTUALLY(!reopened->bookAnnotationEntity()->documentAnnotationsEntityContaining(*created));
    EXPECT_TRUE((holds<AnnotationChange<HighlightAnnotationEntity>, AnnotationChange<HighlightAnnotationEntity>::Delete>(highlightChanges.back())));
}

TEST_F(AnnotationProviderServiceTest, AFailedHighlightCreationSavesNothingAndGivesNoIdentifier)
{
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);

    // Hold the store's queue so the service is gone when the modifier runs.
    auto gate = OsDispatchSemaphore::create(0);
    provider->privateUserEditMOC()->perform([gate] { gate->wait(); });
    std::optional<std::optional<std::string>> answer;
    service->highlight("epubcfi(/6/4[c1]!/4/2,/1:0,/1:3)", "abc", "abc", AnnotationStyle::yellow,
        [&](std::optional<std::string> identifier) { OsDispatchQueue::main()->async([&answer, identifier] { answer = identifier; }); });
    service.reset();
    gate->signal();
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_FALSE(*answer);
    settle();
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(AnnotationProviderServiceTest, DeletingAndMergingNeverCreateRecords)
{
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);
    service->deleteAnnotationsWithUUIDs({ "NEVER-STORED" });
    std::optional<std::optional<std::string>> merged;
    service->merge({ "ALSO-NEVER" }, "epubcfi(/6/4[c1]!/4/2,/1:0,/1:3)", [&](std::optional<std::string> identifier) { merged = identifier; });
    settle();
    ASSERT_TRUE(merged.has_value());
    EXPECT_FALSE(*merged);
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(AnnotationProviderServiceTest, MergingJoinsNotesIntoTheLastRecord)
{
    store({
        { .uuid = "M1", .ordinal = 1, .location = "epubcfi(/6/4[c1]!/4/2,/1:0,/1:3)", .note = "a" },
        { .uuid = "M2", .ordinal = 1, .location = "epubcfi(/6/4[c1]!/4/2,/1:2,/1:6)", .note = "" },
        { .uuid = "M3", .ordinal = 1, .location = "epubcfi(/6/4[c1]!/4/2,/1:5,/1:9)", .note = "b" },
    });
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);
    std::optional<std::string> survivor;
    service->merge({ "M1", "M2", "M3" }, "epubcfi(/6/4[c1]!/4/2,/1:0,/1:9)", [&](std::optional<std::string> identifier) { survivor = identifier; });
    auto document = service->bookAnnotationEntity()->documentAnnotationsEntityFor(1);
    ASSERT_EVENTUALLY(document->highlights().size() == 1 && document->highlightFor("M3")->location() == "epubcfi(/6/4[c1]!/4/2,/1:0,/1:9)");
    EXPECT_EQ(survivor, "M3");
    // The model hears of the change before the modifier's save is written.
    EXPECT_EVENTUALLY(storedRecords("M3")[0]->annotationNote() == "a\n\nb");
    EXPECT_EVENTUALLY(storedRecords("M1")[0]->annotationDeleted());
    EXPECT_EVENTUALLY(storedRecords("M2")[0]->annotationDeleted());
}

TEST_F(AnnotationProviderServiceTest, UpgradesWriteOnlyMissingLocationsAndTheRecordsThenAppear)
{
    store({
        { .uuid = "OLD", .ordinal = 2, .location = std::nullopt, .userData = legacyUserData() },
        { .uuid = "WAITING", .ordinal = 2, .location = "", .userData = legacyUserData() },
        { .uuid = "FINE", .ordinal = 2, .location = "epubcfi(/6/6[c2]!/4/2,/1:0,/1:3)" },
    });
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);
    auto document = service->bookAnnotationEntity()->documentAnnotationsEntityFor(2);
    ASSERT_EQ(document->serializedUpgradeAnnotations().size(), 2u);

    service->upgradeAnnotationCFILocations({ { "OLD", "epubcfi(/6/6[c2]!/4/4,/1:3,/1:9)" }, { "FINE", "epubcfi(/6/6[c2]!/4/8,/1:0,/1:1)" } });
    // The upgraded record shows without reopening the book.
    ASSERT_EVENTUALLY(document->highlightFor("OLD"));
    EXPECT_EQ(document->highlightFor("OLD")->location(), "epubcfi(/6/6[c2]!/4/4,/1:3,/1:9)");
    settle();
    EXPECT_EQ(storedRecords("FINE")[0]->annotationLocation(), "epubcfi(/6/6[c2]!/4/2,/1:0,/1:3)");
    EXPECT_EQ(document->highlightFor("FINE")->location(), "epubcfi(/6/6[c2]!/4/2,/1:0,/1:3)");
    // A request nobody answered yet is still there.
    auto requests = document->serializedUpgradeAnnotations();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests.contains("WAITING"));
}

TEST_F(AnnotationProviderServiceTest, ARecordThatChangesDocumentMovesWithIt)
{
    store({ { .uuid = "MOVER", .ordinal = 0, .location = "epubcfi(/6/2[c0]!/4/2,/1:0,/1:3)" } });
    auto service = makeService();
    service->start();
    ASSERT_EVENTUALLY(modelSignals == 1);
    provider->modifyAnnotationsWithUUIDs({ "MOVER" }, kPLAnnotationModifyKindExistingOnly, [](auto const& records, auto const&, std::function<void()> done) {
        records.front()->setOrdinal(1);
        records.front()->setAnnotationLocation(std::string("epubcfi(/6/4[c1]!/4/2,/1:0,/1:3)"));
        done();
    });
    auto model = service->bookAnnotationEntity();
    ASSERT_EVENTUALLY(model->documentAnnotationsEntityFor(1)->highlightFor("MOVER"));
    EXPECT_FALSE(model->documentAnnotationsEntityFor(0)->highlightFor("MOVER"));
}

TEST_F(AnnotationProviderServiceTest, DefaultStyleIsStoredAndReadByTheStoredNumbering)
{
    struct Case {
        OsValue color;
        bool underline;
        AnnotationStyle expected;
    };
    for (auto const& c : std::vector<Case> { { OsValue(int64_t(7)), false, AnnotationStyle::yellow }, { OsValue(int64_t(-1)), false, AnnotationStyle::yellow },
             { OsValue(int64_t(0)), true, AnnotationStyle::underline }, { OsValue(int64_t(0)), false, AnnotationStyle::yellow },
             { OsValue(int64_t(2)), true, AnnotationStyle::blue }, { OsValue(), false, AnnotationStyle::yellow } }) {
        auto defaults = OsUserDefaults::standardUserDefaults();
        if (c.color.isNull())
            defaults->removeObjectForKey("RDDefaultHighlightColor");
        else
            defaults->setObject(c.color, "RDDefaultHighlightColor");
        defaults->setBool(c.underline, "RDDefaultUnderlineState");
        EXPECT_EQ(makeService()->currentHighlightStyle(), c.expected) << c.color.debugDescription();
    }
    auto service = makeService();
    auto defaults = OsUserDefaults::standardUserDefaults();
    service->updateDefaultHighlight(AnnotationStyle::underline);
    EXPECT_EQ(defaults->integerForKey("RDDefaultHighlightColor"), 0);
    EXPECT_TRUE(defaults->boolForKey("RDDefaultUnderlineState"));
    service->updateDefaultHighlight(AnnotationStyle::green);
    EXPECT_EQ(defaults->integerForKey("RDDefaultHighlightColor"), 1);
    EXPECT_FALSE(defaults->boolForKey("RDDefaultUnderlineState"));
    EXPECT_EQ(makeService()->currentHighlightStyle(), AnnotationStyle::green);
}

TEST_F(AnnotationProviderServiceTest, ADoubleTapBookmarkIsReportedAndRecordedOnceOnTheSessionDonor)
{
    auto donor = SessionDonor::create();
    engagement->manager()->registerDonor(SessionDonor::donorType, donor);
    auto service = makeService();
    service->bookmark("epubcfi(/6/2[c0]!/4/2/1:0)", 0, 0, AnnotationEventType::doubleTapOnPage);
    service->bookmark("epubcfi(/6/2[c0]!/4/2/1:0)", 0, 1, AnnotationEventType::doubleTapOnPage);
    service->bookmark("epubcfi(/6/2[c0]!/4/2/1:0)", 0, 2, AnnotationEventType::unknown);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "userDidAddBookmark");
    EXPECT_EQ(events[0].second.find("interaction")->stringValue(), "doubleTap");
    EXPECT_TRUE(donor->everUsedDoubleTapToBookmark());
    EXPECT_EQ(donor->changedProperties().size(), 1u);
    settle();
    EXPECT_EQ(storedCount(), 3);
}

TEST(AnnotationStyleNumbers, RecordAndObjectNumbersFollowDeclarationOrder)
{
    for (auto style : { AnnotationStyle::green, AnnotationStyle::blue, AnnotationStyle::yellow, AnnotationStyle::pink, AnnotationStyle::purple,
             AnnotationStyle::underline }) {
        auto number = AnnotationStyleNumbers::recordNumber(style);
        EXPECT_EQ(AnnotationStyleNumbers::styleFromObjectNumber(number), style);
        EXPECT_EQ(AnnotationStyleNumbers::styleFromStoredDefault(AnnotationStyleNumbers::storedDefault(style).color,
                      AnnotationStyleNumbers::storedDefault(style).underline),
            style);
    }
    EXPECT_EQ(AnnotationStyleNumbers::recordNumber(AnnotationStyle::underline), 6);
    EXPECT_EQ(AnnotationStyleNumbers::styleFromObjectNumber(0), AnnotationStyle::yellow);
    EXPECT_EQ(AnnotationStyleNumbers::styleFromObjectNumber(9), AnnotationStyle::yellow);
}
