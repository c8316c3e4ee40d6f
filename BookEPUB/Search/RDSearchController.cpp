#include "RDSearchController.h"

#include "BEProtocolCacheItem.h"
#include "BookEntityType.h"
#include "DocumentEntityType.h"
#include "OsDispatch.h"
#include "OsTextLayout.h"
#include "OsUTF16.h"

#include <fstream>
#include <sstream>

namespace {

std::string searchControllerTrimmed(std::string const& text)
{
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t start = 0, end = text.size();
    while (start < end && isSpace(static_cast<unsigned char>(text[start])))
        ++start;
    while (end > start && isSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(start, end - start);
}

}

std::shared_ptr<RDSearchController> RDSearchController::create(std::shared_ptr<BookEntityType> book)
{
    return std::shared_ptr<RDSearchController>(new RDSearchController(std::move(book)));
}

RDSearchController::RDSearchController(std::shared_ptr<BookEntityType> book)
    : m_book(std::move(book))
    , m_log("com.kestrane.Folira", "BookEPUB/RDSearchController")
{
}

void RDSearchController::setSearchString(std::string const& text)
{
    auto trimmed = searchControllerTrimmed(text);
    if (trimmed == m_searchString)
        return;
    m_searchString = trimmed;
    m_foldedSearchString = OsTextCaseFolded(OsUTF8ToUTF16(trimmed));
    m_aborted = m_partialResults = m_searchCompleted = false;
    cancelSearch();
    if (OsUTF16Length(trimmed) >= 3) {
        std::weak_ptr<RDSearchController> weakSelf = shared_from_this();
        auto generation = m_generation;
        OsDispatchQueue::main()->after(OsSeconds(startDelaySeconds), [weakSelf, generation] {
            if (auto self = weakSelf.lock(); self && self->m_generation == generation)
                self->start(true, generation);
        });
    }
}

void RDSearchController::beginSearchWithReportAnalytics(bool reportAnalytics)
{
    cancelSearch();
    std::weak_ptr<RDSearchController> weakSelf = shared_from_this();
    auto generation = m_generation;
    OsDispatchQueue::main()->async([weakSelf, reportAnalytics, generation] {
        if (auto self = weakSelf.lock(); self && self->m_generation == generation)
            self->start(reportAnalytics, generation);
    });
}

void RDSearchController::start(bool reportAnalytics, uint64_t generation)
{
    if (m_searchString.empty() || m_searching || generation != m_generation)
        return;
    m_maxSearchResults = resultLimitStep;
    m_nextDocument = 0;
    m_nextMatch = 0;
    m_searching = true;
    if (auto delegate = m_delegate.lock())
        delegate->searchControllerWillBeginSearching(*this, reportAnalytics);
    m_aborted = m_partialResults = m_searchCompleted = false;
    auto current = ++m_generation;
    searchNextDocument(current);
}

void RDSearchController::cancelSearch()
{
    ++m_generation;
    bool wasSearching = m_searching;
    bool hadResults = !m_results.empty();
    m_searching = m_partialResults = m_searchCompleted = false;
    if (hadResults) {
        m_results.clear();
        if (auto delegate = m_delegate.lock())
            delegate->searchControllerResultsChanged(*this);
    }
    if (hadResults || wasSearching) {
        if (auto delegate = m_delegate.lock())
            delegate->searchControllerDidFinishSearching(*this);
    }
}

void RDSearchController::pauseSearch()
{
    if (m_searching)
        pause();
}

void RDSearchController::pause()
{
    ++m_generation;
    m_searching = false;
    m_partialResults = true;
    if (auto delegate = m_delegate.lock()) {
        delegate->searchControllerResultsChanged(*this);
        delegate->searchControllerDidFinishSearching(*this);
    }
}

void RDSearchController::continueSearch()
{
    if (m_searching || m_searchString.empty())
        return;
    resume(true);
}

void RDSearchController::loadMore()
{
    if (m_searching || m_searchString.empty())
        return;
    m_maxSearchResults += resultLimitStep;
    resume(true);
}

void RDSearchController::resume(bool reportAnalytics)
{
    if (auto delegate = m_delegate.lock())
        delegate->searchControllerWillBeginSearching(*this, reportAnalytics);
    m_aborted = m_partialResults = m_searchCompleted = false;
    m_searching = true;
    auto current = ++m_generation;
    searchNextDocument(current);
}

BookSearchText const* RDSearchController::documentText(size_t documentIndex)
{
    if (auto found = m_texts.find(documentIndex); found != m_texts.end())
        return found->second ? &*found->second : nullptr;
    auto const& documents = m_book->linearDocuments();
    auto const& document = documents[documentIndex];
    std::string root;
    if (auto item = m_book->protocolCacheItem(); item && item->rootPath())
        root = *item->rootPath();
    else
        root = m_book->path();
    if (!root.empty() && root.back() != '/')
        root += '/';
    std::ifstream file(root + document->href(), std::ios::binary);
    std::optional<BookSearchText> text;
    if (file) {
        std::ostringstream bytes;
        bytes << file.rdbuf();
        auto made = BookSearchText::make(bytes.str());
        if (made)
            text = std::move(*made);
        else
            m_log.error("Unable to read the text of document {}: {}", document->ordinal(), OsPublic(made.error().description()));
    } else {
        m_log.error("Unable to open document {}", document->ordinal());
    }
    auto& stored = m_texts[documentIndex];
    stored = std::move(text);
    return stored ? &*stored : nullptr;
}

void RDSearchController::searchNextDocument(uint64_t generation)
{
    if (generation != m_generation || !m_searching)
        return;
    auto const& documents = m_book->linearDocuments();
    if (m_nextDocument >= documents.size()) {
        finish();
        return;
    }
    auto const& document = documents[m_nextDocument];
    bool limitHit = false;
    if (auto const* text = documentText(m_nextDocument)) {
        auto matches = text->find(m_foldedSearchString);
        auto packageSteps = BookSearchPackageSteps(m_book->spineIndexInPackage(), document->ordinal(), document->manifestId());
        double total = std::max<double>(1, double(text->text().size()));
        for (; m_nextMatch < matches.size(); ++m_nextMatch) {
            if (m_results.size() >= m_maxSearchResults) {
                limitHit = true;
                break;
            }
            auto const& match = matches[m_nextMatch];
            auto result = std::make_shared<RDSearchResult>();
            result->m_searchString = m_searchString;
            auto [passage, inPassage] = text->passage(match);
            result->m_text = std::move(passage);
            result->m_searchStringRange = { int64_t(inPassage.location), int64_t(inPassage.length) };
            result->m_ordinal = document->ordinal();
            result->m_pageOffset = m_pageLocator ? m_pageLocator(document->ordinal(), double(match.location) / total) : 0;
            result->m_location = std::make_shared<RDSearchHitLocation>(text->rangeCFI(match, packageSteps).value_or(std::string()));
            m_results.push_back(std::move(result));
        }
    }
    if (!limitHit) {
        ++m_nextDocument;
        m_nextMatch = 0;
    }
    if (auto delegate = m_delegate.lock()) {
        if (!limitHit)
            delegate->searchControllerFinishedSearchingChapter(*this);
        delegate->searchControllerResultsChanged(*this);
    }
    if (generation != m_generation || !m_searching)
        return;
    if (limitHit || m_results.size() >= m_maxSearchResults) {
        if (m_nextDocument >= documents.size() && !limitHit) {
            finish();
            return;
        }
        pause();
        return;
    }
    std::weak_ptr<RDSearchController> weakSelf = shared_from_this();
    OsDispatchQueue::main()->async([weakSelf, generation] {
        if (auto self = weakSelf.lock())
            self->searchNextDocument(generation);
    });
}

void RDSearchController::finish()
{
    ++m_generation;
    m_searching = false;
    m_searchCompleted = true;
    if (auto delegate = m_delegate.lock()) {
        delegate->searchControllerResultsChanged(*this);
        delegate->searchControllerDidFinishSearching(*this);
    }
}
