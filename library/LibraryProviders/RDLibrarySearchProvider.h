#pragma once

#include "RDLibraryProvider.h"

#include <cstdint>
#include <string>

// The library search of the store's scripts: a live list rebuilt from a
// search term and an asset type, whose first results after each new search
// are marked with how they relate to the previous search's results
// ("searchItemStatus": 1 plain, 2 kept with "previousMatchIndex", 4 new in
// a widening search). Matching goes through the system search index when it
// is open, else through the library's own fields; a term is always text.
class RDLibrarySearchProvider : public RDLibraryProvider {
public:
    static std::shared_ptr<RDLibrarySearchProvider> create(std::optional<RDLibraryFetchRequest> request, std::string name,
        std::string const& searchTerm, uint64_t limit, RDLibraryProviderContext context = RDLibraryProviderContext::sharedInstance());

    void updateSearchTerm(std::string const& term);
    void updateSearchTerm(std::string const& term, bool resettingResultType);
    void updateSearchResultAssetType(int64_t assetType);

    std::string currentSearchTerm() const;
    std::string previousSearchTerm() const;
    uint64_t resultClassificationLimit() const { return m_resultClassificationLimit; }
    void setResultClassificationLimit(uint64_t limit) { m_resultClassificationLimit = limit; }

    std::string className() const override { return "RDLibrarySearchProvider"; }

protected:
    OsArray assetDictionariesForDynamicArrayWithFetchRequest(RDLibraryFetchRequest const& request, bool isInitialFetch,
        std::vector<MWUIAsset> const& matchedAssets) override;

private:
    RDLibrarySearchProvider() = default;
    RDLibraryFetchRequest searchRequest(std::string const& trimmedTerm, int64_t assetType) const;
    OsArray classify(OsArray results, bool widening) const;

    mutable std::mutex m_termLock;
    std::string m_currentSearchTerm;
    std::string m_previousSearchTerm;
    int64_t m_currentSearchResultAssetType { 0 };
    int64_t m_previousSearchResultAssetType { 0 };
    uint64_t m_resultClassificationLimit { 0 };
};
