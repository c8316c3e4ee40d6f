#include "BookReaderProgressReporter.h"

#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "ChapterEntity.h"
#include "ChapterPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "HXProgressKitController.h"
#include "PLAssetViewController.h"

std::shared_ptr<BookReaderProgressReporter> BookReaderProgressReporter::create(Context context)
{
    auto reporter = std::shared_ptr<BookReaderProgressReporter>(new BookReaderProgressReporter);
    if (!context.progressController)
        context.progressController = HXProgressKitController::sharedController();
    reporter->m_context = std::move(context);
    return reporter;
}

std::optional<BookReaderProgressReporter::Chapter> BookReaderProgressReporter::chapterForLocation(PageLocation const& location) const
{
    if (!m_context.isPaginationComplete || !m_context.isPaginationComplete()) {
        m_log.info("pagination not yet complete");
        return std::nullopt;
    }
    auto entity = m_context.bookEntity ? m_context.bookEntity() : nullptr;
    auto paginated = m_context.bookPaginationEntity ? m_context.bookPaginationEntity() : nullptr;
    if (entity && paginated) {
        auto const& chapters = paginated->chapters();
        auto const& bookChapters = entity->chapters();
        for (size_t index = chapters.size(); index-- > 0;) {
            if (!(chapters[index]->firstLocation() <= location))
                continue;
            // A pagination list longer than the book's has no chapter there.
            if (index < bookChapters.size())
                return Chapter { bookChapters[index]->href(), bookChapters[index]->name() };
            break;
        }
    }
    m_log.error("paginated chapter not found for {}", OsPrivate(location.description()));
    return std::nullopt;
}

void BookReaderProgressReporter::updateProgress(PageLocation const& location)
{
    bool snapshot = m_context.isAssetSnapshotEnabled && m_context.isAssetSnapshotEnabled();
    bool ready = m_context.viewReady && m_context.viewReady();
    if (snapshot || !ready) {
        m_log.info("Skipping progress kit update snapshotEnabled:{} viewReady:{}", snapshot ? 1 : 0, ready ? 1 : 0);
        return;
    }
    auto entity = m_context.bookEntity ? m_context.bookEntity() : nullptr;
    if (!entity)
        return;
    if (auto chapter = chapterForLocation(location))
        m_context.progressController->activateChapterForBook(entity->assetID(), chapter->href, chapter->name, {});
    m_context.progressController->updateBookProgress(entity->assetID(), {});
}

void BookReaderProgressReporter::buildContextTree(std::map<std::string, std::string> const& cfiByHref)
{
    auto entity = m_context.bookEntity ? m_context.bookEntity() : nullptr;
    if (!entity)
        return;
    std::vector<OsDictionary> entries;
    int64_t order = 0;
    for (auto const& chapter : entity->chapters()) {
        auto cfi = cfiByHref.find(chapter->href());
        OsDictionary entry;
        entry[HXProgressContextTreeKey_uniqueID] = chapter->href();
        entry[HXProgressContextTreeKey_title] = chapter->name();
        entry[HXProgressContextTreeKey_displayOrder] = order++;
        entry[HXProgressContextTreeKey_cfi] = cfi == cfiByHref.end() ? std::string() : cfi->second;
        entries.push_back(std::move(entry));
    }
    if (!entries.empty())
        m_context.progressController->buildContextTreeForBook(std::move(entries), entity->assetID(), {});
}

void BookReaderProgressReporter::paginationCompleted(BookPaginationEntity const& pagination)
{
    auto* reader = m_context.assetViewController ? m_context.assetViewController() : nullptr;
    auto delegate = reader ? reader->assetViewControllerDelegate() : nullptr;
    auto statistics = std::dynamic_pointer_cast<HXReadingStatisticsCollecting>(delegate);
    if (!statistics || !statistics->respondsToPaginationCompleted())
        return;
    for (auto const& document : pagination.documents()) {
        if (!document || !statistics->needTextNodeCharacterCountsForOrdinal(document->ordinal()))
            continue;
        OsDictionary counts;
        if (auto const& known = document->textNodeCharacterCounts()) {
            for (auto const& [key, count] : *known)
                counts[key] = count;
        }
        statistics->addTextNodeCharacterCounts(counts, document->ordinal(), {});
    }
    auto entity = m_context.bookEntity ? m_context.bookEntity() : nullptr;
    std::map<int64_t, std::vector<OsDictionary>> entriesByOrdinal;
    if (entity) {
        auto const& bookChapters = entity->chapters();
        auto const& chapters = pagination.chapters();
        auto const& navigation = pagination.chapterNavigationInfo();
        for (size_t index = 0; index < std::min(bookChapters.size(), chapters.size()); ++index) {
            int64_t ordinal = chapters[index]->firstLocation().documentOrdinal;
            if (!statistics->needTOCEntriesForOrdinal(ordinal))
                continue;
            auto const& href = bookChapters[index]->href();
            auto found = navigation.find(href);
            std::string cfi = found == navigation.end() ? std::string() : found->second;
            if (cfi.empty())
                m_log.error("no cfi mapping for chapter href {}", OsPrivate(href));
            OsDictionary entry;
            entry[kHXReadingStatisticsNameKey] = bookChapters[index]->name();
            entry[kHXReadingStatisticsHrefKey] = href;
            entry[kHXReadingStatisticsStartCFIKey] = cfi;
            entriesByOrdinal[ordinal].push_back(std::move(entry));
        }
    }
    for (auto const& [ordinal, entries] : entriesByOrdinal)
        statistics->addTOCEntries(entries, ordinal, {});
    statistics->assetViewControllerPaginationCompletedForBook(*reader);
}
