#pragma once

#include "OsDeclView.h"
#include "SearchViewModel.h"

#include <memory>
#include <optional>
#include <string>

class SearchEventHandling;

// The in-book search screen: a search field with Cancel over either the
// recent searches (empty query) or the results list with its page row,
// result rows, status row and the links footer. It holds no search logic:
// it shows the view model and reports every action to the handler. Needs a
// ChromeStyle environment object; its dismissal closes the sheet through
// the environment's DismissActionKey.
struct SearchView : OsDeclComponentOf<SearchView> {
    std::shared_ptr<SearchEventHandling> eventHandler;
    std::shared_ptr<SearchViewModel> viewModel;

    // How the search module builds it.
    static OsDeclView make(std::shared_ptr<SearchEventHandling> eventHandler, std::shared_ptr<SearchViewModel> viewModel);
    OsDeclView body(OsDeclContext&) const override;

    // The status row's texts.
    static std::optional<std::string> statusTitle(SearchViewModel::LoadingTitle);
    static std::optional<std::string> statusDetail(SearchViewModel::LoadingTitle, SearchViewModel::LoadingDetail const&);

    static constexpr char const* statusRowIdentifier = "SearchStatus";
    static constexpr char const* cancelIdentifier = "SearchCancel";
    static constexpr char const* clearIdentifier = "SearchClearRecents";
    static constexpr char const* resultsIdentifier = "SearchResults";
    static constexpr char const* recentsIdentifier = "SearchRecents";
};
