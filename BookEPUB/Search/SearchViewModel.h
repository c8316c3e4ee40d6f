#pragma once

#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsURL.h"
#include "SearchInteractor.h"

#include <optional>
#include <string>
#include <vector>

// The observable state of the in-book search screen. Every write of a
// published property announces the change (even to an equal value) before
// the property's publisher emits and before the value is stored.
class SearchViewModel : public OsObservableObject {
public:
    enum class LoadingTitle { none, searching, loadMore, completed };
    struct LoadingDetail {
        enum class Kind { multipleMatches, none, noMatches, oneMatch };
        Kind kind { Kind::none };
        int64_t count { 0 };
        static LoadingDetail multipleMatches(int64_t count) { return { Kind::multipleMatches, count }; }
        static LoadingDetail none() { return { Kind::none, 0 }; }
        static LoadingDetail noMatches() { return { Kind::noMatches, 0 }; }
        static LoadingDetail oneMatch() { return { Kind::oneMatch, 0 }; }
        bool operator==(LoadingDetail const& other) const
        {
            return kind == other.kind && (kind != Kind::multipleMatches || count == other.count);
        }
    };

    OsPublished<std::string> searchText { this, std::string() };
    OsPublished<bool> focusSearchFieldOnAppear { this, false };
    OsPublished<std::vector<SearchResultEntity>> searchResults { this, std::vector<SearchResultEntity> {} };
    OsPublished<LoadingTitle> loadingTitle { this, LoadingTitle::none };
    OsPublished<LoadingDetail> loadingDetail { this, LoadingDetail::none() };
    OsPublished<std::optional<SearchPage>> searchPage { this, std::nullopt };
    OsPublished<std::optional<OsURL>> wikipediaLink { this, std::nullopt };
    OsPublished<std::optional<OsURL>> webSearchLink { this, std::nullopt };
    OsPublished<bool> shouldFocus { this, false };
    // Plain state: writing it redraws nothing.
    bool isEditing { false };
    OsPublished<std::vector<std::string>> recentSearchTexts { this, std::vector<std::string> {} };
};

// A word and its definition; part of the module's interface only.
struct DefinitionViewModel {
    std::string word;
    std::string definition;
};
