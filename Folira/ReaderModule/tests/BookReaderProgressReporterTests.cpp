#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookReaderProgressReporter.h"
#include "ChapterEntity.h"
#include "ChapterPaginationEntity.h"
#include "HXProgressKitController.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include "../../ReaderShell/tests/ReaderShellTestPresenter.h"

#include <gtest/gtest.h>

namespace BookReaderProgressReporterTestsDetail {
class Statistics : public ReaderShellTestShellDelegate, public HXReadingStatisticsCollecting {
public:
    std::vector<int64_t> tocOrdinalsWanted;
    std::vector<std::pair<int64_t, std::vector<std::string>>> tocEntries;
    int completions { 0 };
    bool needTextNodeCharacterCountsForOrdinal(int64_t) override { return false; }
    void addTextNodeCharacterCounts(OsDictionary const&, int64_t, std::function<void()>) override { }
    bool needTOCEntriesForOrdinal(int64_t ordinal) override
    {
        return std::find(tocOrdinalsWanted.begin(), tocOrdinalsWanted.end(), ordinal) != tocOrdinalsWanted.end();
    }
    void addTOCEntries(std::vector<OsDictionary> const& entries, int64_t ordinal, std::function<void()>) override
    {
        std::vector<std::string> names;
        for (auto const& entry : entries)
            names.push_back(entry.find(kHXReadingStatisticsNameKey)->stringValue() + "@" + entry.find(kHXReadingStatisticsStartCFIKey)->stringValue());
        tocEntries.emplace_back(ordinal, names);
    }
    void assetViewControllerPaginationCompletedForBook(PLAssetViewController&) override { ++completions; }
};

struct Reporting {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookPaginationEntity> pagination;
    std::shared_ptr<HXProgressKitController> progress { HXProgressKitController::create() };
    std::shared_ptr<ReaderShellTestPresenter> container { ReaderShellTestPresenter::create() };
    bool complete { true };
    bool ready { true };
    bool snapshot { false };
    std::shared_ptr<BookReaderProgressReporter> reporter;

    Reporting()
    {
        BookEntity::Properties properties;
        properties.assetID = "BOOK";
        properties.chapters = { ChapterEntity::create("one.xhtml", "One", 0, 0), ChapterEntity::create("two.xhtml", "Two", 0, 1),
            ChapterEntity::create("two.xhtml#b", "Two b", 1, 2) };
        book = BookEntity::create(properties);
        pagination = BookPaginationEntity::create(true, 30, 2, {},
            { ChapterPaginationEntity::create("One", { 1, 0 }, 0, 0), ChapterPaginationEntity::create("Two", { 2, 0 }, 0, 1),
                ChapterPaginationEntity::create("Two b", { 2, 4 }, 1, 2) },
            BookNavigationDirection::leftToRight, false, "key");
        pagination->setChapterNavigationInfo({ { "one.xhtml", "epubcfi(/6/2!)" }, { "two.xhtml", "epubcfi(/6/4!)" } });
        BookReaderProgressReporter::Context context;
        context.bookEntity = [this] { return book; };
        context.isPaginationComplete = [this] { return complete; };
        context.bookPaginationEntity = [this] { return pagination; };
        context.isAssetSnapshotEnabled = [this] { return snapshot; };
        context.viewReady = [this] { return ready; };
        context.assetViewController = [this] { return static_cast<PLAssetViewController*>(container.get()); };
        context.progressController = progress;
        reporter = BookReaderProgressReporter::create(context);
    }
};
}

using namespace BookReaderProgressReporterTestsDetail;

TEST(BookReaderProgressReporter, ChapterAndProgress)
{
    Reporting f;
    using Chapter = BookReaderProgressReporter::Chapter;
    EXPECT_EQ(f.reporter->chapterForLocation({ 2, 5 }), (Chapter { "two.xhtml#b", "Two b" }));
    EXPECT_EQ(f.reporter->chapterForLocation({ 2, 3 }), (Chapter { "two.xhtml", "Two" }));
    OsLogStore::clear();
    EXPECT_FALSE(f.reporter->chapterForLocation({ 0, 0 }));
    EXPECT_EQ(OsLogStore::find("paginated chapter not found for").size(), 1u);

    // Before the first chapter: progress is still updated.
    f.reporter->updateProgress({ 0, 0 });
    EXPECT_EQ(f.progress->stateForBook("BOOK").progressUpdates, 1);
    EXPECT_FALSE(f.progress->stateForBook("BOOK").activeChapterID);
    f.reporter->updateProgress({ 1, 2 });
    EXPECT_EQ(f.progress->stateForBook("BOOK").activeChapterID, std::optional<std::string>("one.xhtml"));

    f.ready = false;
    OsLogStore::clear();
    f.reporter->updateProgress({ 1, 2 });
    EXPECT_EQ(f.progress->stateForBook("BOOK").progressUpdates, 2);
    EXPECT_EQ(OsLogStore::find("Skipping progress kit update snapshotEnabled:0 viewReady:0").size(), 1u);

    f.ready = true;
    f.complete = false;
    EXPECT_FALSE(f.reporter->chapterForLocation({ 2, 5 }));
}

TEST(BookReaderProgressReporter, ContextTreeAndPaginationResults)
{
    Reporting f;
    f.reporter->buildContextTree({ { "two.xhtml", "epubcfi(/6/4!)" } });
    auto tree = f.progress->stateForBook("BOOK").contextTree;
    ASSERT_EQ(tree.size(), 3u);
    EXPECT_EQ(tree[1].find(HXProgressContextTreeKey_cfi)->stringValue(), "epubcfi(/6/4!)");
    EXPECT_EQ(tree[0].find(HXProgressContextTreeKey_cfi)->stringValue(), "");
    EXPECT_EQ(tree[2].find(HXProgressContextTreeKey_displayOrder)->integerValue(), 2);

    auto statistics = std::make_shared<Statistics>();
    f.container->setAssetViewControllerDelegate(statistics);
    statistics->tocOrdinalsWanted = { 2 };
    OsLogStore::clear();
    f.reporter->paginationCompleted(*f.pagination);
    // Both chapters of document 2 in one call, the one without a CFI after an error line.
    ASSERT_EQ(statistics->tocEntries.size(), 1u);
    EXPECT_EQ(statistics->tocEntries[0].first, 2);
    EXPECT_EQ(statistics->tocEntries[0].second, (std::vector<std::string> { "Two@epubcfi(/6/4!)", "Two b@" }));
    EXPECT_EQ(OsLogStore::find("no cfi mapping for chapter href").size(), 1u);
    EXPECT_EQ(statistics->completions, 1);

    // A shell that collects no statistics hears nothing.
    auto plain = std::make_shared<ReaderShellTestShellDelegate>();
    f.container->setAssetViewControllerDelegate(plain);
    f.reporter->paginationCompleted(*f.pagination);
    EXPECT_EQ(statistics->completions, 1);
}
