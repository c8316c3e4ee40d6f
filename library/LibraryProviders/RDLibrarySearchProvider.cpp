#include "RDLibrarySearchProvider.h"

#include "MWUIAssetRDLibraryAsset.h"
#include "MWUIDynamicArray.h"
#include "RDLibraryIndexer.h"

#include <algorithm>
#include <map>
#include <set>

namespace RDLibrarySearchProviderDetail {
std::string trimmed(std::string const& text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t start = 0, end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

bool startsWith(std::string const& text, std::string const& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The index's answer for a term: the identifiers of the books it matches.
std::vector<std::string> indexMatches(std::string const& term)
{
    std::vector<std::string> identifiers;
    auto indexer = RDLibraryIndexer::sharedInstance();
    auto index = indexer ? indexer->index() : nullptr;
    if (!index)
        return identifiers;
    auto found = index->searchItems(term, 0);
    if (!found)
        return identifiers;
    for (auto const& item : *found) {
        identifiers.push_back(item.uniqueIdentifier);
        if (item.attributeSet.identifier)
            identifiers.push_back(*item.attributeSet.identifier);
    }
    return identifiers;
}
}

std::shared_ptr<RDLibrarySearchProvider> RDLibrarySearchProvider::create(std::optional<RDLibraryFetchRequest> request, std::string name,
    std::string const& searchTerm, uint64_t limit, RDLibraryProviderContext context)
{
    auto provider = std::shared_ptr<RDLibrarySearchProvider>(new RDLibrarySearchProvider);
    provider->initWithFetchRequest(std::move(request), std::move(name), std::move(context));
    provider->m_resultClassificationLimit = limit;
    provider->updateSearchTerm(searchTerm);
    return provider;
}

std::string RDLibrarySearchProvider::currentSearchTerm() const
{
    std::lock_guard lock(m_termLock);
    return m_currentSearchTerm;
}

std::string RDLibrarySearchProvider::previousSearchTerm() const
{
    std::lock_guard lock(m_termLock);
    return m_previousSearchTerm;
}

RDLibraryFetchRequest RDLibrarySearchProvider::searchRequest(std::string const& trimmedTerm, int64_t assetType) const
{
    bool indexOpen = false;
    if (auto indexer = RDLibraryIndexer::sharedInstance())
        indexOpen = indexer->index() != nullptr;
    auto request = searchFetchRequestWithText(trimmedTerm, assetType, true,
        indexOpen ? RDLibrarySearchMatcher(RDLibrarySearchProviderDetail::indexMatches) : RDLibrarySearchMatcher());
    request.propertiesToFetch = MWUIAssetPropertiesNeededFromRDLibraryAsset();
    return request;
}

void RDLibrarySearchProvider::updateSearchTerm(std::string const& term)
{
    updateSearchTerm(term, true);
}

void RDLibrarySearchProvider::updateSearchTerm(std::string const& term, bool resettingResultType)
{
    auto text = RDLibrarySearchProviderDetail::trimmed(term);
    std::optional<RDLibraryFetchRequest> request;
    {
        std::lock_guard lock(m_termLock);
        if (!text.empty()) {
            m_previousSearchTerm = m_currentSearchTerm;
            m_currentSearchTerm = term;
            m_previousSearchResultAssetType = m_currentSearchResultAssetType;
            if (resettingResultType)
                m_currentSearchResultAssetType = 0;
        } else {
            m_previousSearchTerm.clear();
            m_currentSearchTerm.clear();
            if (resettingResultType)
                m_currentSearchResultAssetType = m_previousSearchResultAssetType = 0;
        }
    }
    if (!text.empty()) {
        int64_t type;
        {
            std::lock_guard lock(m_termLock);
            type = m_currentSearchResultAssetType;
        }
        request = searchRequest(text, type);
    }
    configureFetchedResultsControllerWithFetchRequest(std::move(request));
}

void RDLibrarySearchProvider::updateSearchResultAssetType(int64_t assetType)
{
    std::string text;
    {
        std::lock_guard lock(m_termLock);
        if (assetType == m_currentSearchResultAssetType)
            return;
        m_previousSearchResultAssetType = m_currentSearchResultAssetType;
        m_currentSearchResultAssetType = assetType;
        m_previousSearchTerm = m_currentSearchTerm;
        text = RDLibrarySearchProviderDetail::trimmed(m_currentSearchTerm);
    }
    if (!text.empty())
        configureFetchedResultsControllerWithFetchRequest(searchRequest(text, assetType));
}

OsArray RDLibrarySearchProvider::assetDictionariesForDynamicArrayWithFetchRequest(RDLibraryFetchRequest const& request, bool isInitialFetch,
    std::vector<MWUIAsset> const& matchedAssets)
{
    using RDLibrarySearchProviderDetail::startsWith;
    auto results = RDLibraryProvider::assetDictionariesForDynamicArrayWithFetchRequest(request, isInitialFetch, matchedAssets);
    if (!isInitialFetch || results.empty())
        return results;
    std::string current, previous;
    int64_t currentType, previousType;
    {
        std::lock_guard lock(m_termLock);
        current = m_currentSearchTerm;
        previous = m_previousSearchTerm;
        currentType = m_currentSearchResultAssetType;
        previousType = m_previousSearchResultAssetType;
    }
    enum class Mode { Plain, Widening, Narrowing } mode = Mode::Plain;
    if (currentType == previousType) {
        if (!previous.empty() && startsWith(previous, current))
            mode = Mode::Widening;
        else if (!previous.empty() && startsWith(current, previous))
            mode = Mode::Narrowing;
    } else if (current == previous) {
        if (currentType == 0)
            mode = Mode::Widening;
        else if (previousType == 0)
            mode = Mode::Narrowing;
    }
    if (mode == Mode::Plain) {
        for (auto& result : results) {
            auto dictionary = result.dictionaryValue();
            dictionary.set("searchItemStatus", OsValue(int64_t(1)));
            result = OsValue(std::move(dictionary));
        }
        return results;
    }
    return classify(std::move(results), mode == Mode::Widening);
}

OsArray RDLibrarySearchProvider::classify(OsArray results, bool widening) const
{
    auto previousResults = RDLibraryProvider::dynamicArray()->array();
    auto idOf = [](OsValue const& value) {
        auto const* dictionary = value.ifDictionary();
        auto const* id = dictionary ? dictionary->find(MWUIAssetKeyAssetID) : nullptr;
        return id && id->isString() ? id->stringValue() : std::string();
    };
    std::map<std::string, int64_t> oldIndex;
    for (size_t i = 0; i < previousResults.size(); ++i)
        oldIndex.emplace(idOf(previousResults[i]), int64_t(i));
    std::optional<size_t> lastNew;
    if (widening && !previousResults.empty())
        for (size_t i = results.size(); i-- > 0;)
            if (!oldIndex.count(idOf(results[i]))) {
                lastNew = i;
                break;
            }
    for (size_t i = 0; i < results.size(); ++i) {
        auto dictionary = results[i].dictionaryValue();
        auto id = idOf(results[i]);
        auto found = oldIndex.find(id);
        if (previousResults.empty() || found == oldIndex.end()) {
            dictionary.set("searchItemStatus", OsValue(int64_t(!lastNew || *lastNew < i ? 1 : 4)));
        } else {
            dictionary.set("searchItemStatus", OsValue(int64_t(2)));
            dictionary.set("previousMatchIndex", OsValue(found->second));
        }
        results[i] = OsValue(std::move(dictionary));
    }
    return results;
}
