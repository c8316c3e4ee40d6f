#include "SearchView.h"

#include "ChromeStyle.h"
#include "DismissAction.h"
#include "NavigationText.h"
#include "SearchBar.h"
#include "SearchPresenter.h"
#include "SearchRows.h"
#include "SmallChromeViews.h"

#include <cmath>

OsDeclView SearchView::make(std::shared_ptr<SearchEventHandling> eventHandler, std::shared_ptr<SearchViewModel> viewModel)
{
    // Our lists draw no section header or footer backgrounds of their own,
    // so no process-wide appearance setting is needed (or left behind).
    SearchView view;
    view.eventHandler = std::move(eventHandler);
    view.viewModel = std::move(viewModel);
    return OsDeclView(std::make_shared<SearchView const>(std::move(view)));
}

std::optional<std::string> SearchView::statusTitle(SearchViewModel::LoadingTitle title)
{
    using Title = SearchViewModel::LoadingTitle;
    switch (title) {
    case Title::none:
        return std::nullopt;
    case Title::searching:
        return navigationLocalized("Searching\\U2026");
    case Title::loadMore:
        return navigationLocalized("Load More\\U2026");
    case Title::completed:
        return navigationLocalized("Search Completed");
    }
    return std::nullopt;
}

std::optional<std::string> SearchView::statusDetail(SearchViewModel::LoadingTitle title, SearchViewModel::LoadingDetail const& detail)
{
    using Kind = SearchViewModel::LoadingDetail::Kind;
    if (title == SearchViewModel::LoadingTitle::searching)
        return std::nullopt;
    switch (detail.kind) {
    case Kind::none:
        return std::nullopt;
    case Kind::noMatches:
        return navigationLocalized("No matches found");
    case Kind::oneMatch:
        return navigationLocalized("One match found");
    case Kind::multipleMatches:
        // Plain digits, without grouping separators.
        return navigationFormat(navigationLocalized("%@ matches found"), { std::to_string(detail.count) });
    }
    return std::nullopt;
}

OsDeclView SearchView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    context.observe(*viewModel);
    auto dismiss = context.environment(DismissActionKey);
    bool light = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;
    OsColor blackOrWhite = light ? OsColor::blackColor() : OsColor::whiteColor();
    auto handler = eventHandler;
    auto model = viewModel;
    auto close = [dismiss] {
        if (dismiss)
            dismiss();
    };

    // Actions; every text change is reported at once, and typing alone never searches.
    auto typing = [handler, model](std::string const& text) {
        model->searchText = text;
        handler->didChangeSearchText(text);
    };
    auto search = [handler, model] {
        handler->didSubmitSearch();
        model->shouldFocus = false;
    };
    auto chooseRecent = [handler, model](std::string const& text) {
        model->searchText = text;
        handler->didChangeSearchText(text);
        handler->didSubmitSearch();
        model->shouldFocus = false;
    };

    // Header: field and Cancel, then a hairline.
    SearchBar bar;
    bar.text = model->searchText.value();
    bar.updateText = typing;
    bar.viewModel = model;
    bar.placeholderText = navigationLocalized("Type a word or page number");
    bar.chromeStyle = chromeStyle;
    bar.searchAction = search;
    bar.updateEditState = [model](bool editing) { model->isEditing = editing; };
    auto field = OsDeclView(std::make_shared<SearchBar const>(std::move(bar)))
                     .padding(OsDeclEdgeLeading, 12)
                     .blendMode(light ? "plusDarker" : "plusLighter")
                     .onAppear([model] {
                         if (model->focusSearchFieldOnAppear.value())
                             model->shouldFocus = true;
                     })
                     .onDisappear([model] { model->shouldFocus = false; });
    auto cancel = OsDeclButton(OsDeclText(navigationLocalized("Cancel")).foregroundColor(blackOrWhite),
        [handler, close] {
            handler->pauseSearch();
            close();
        })
                      .padding(OsDeclEdgeTrailing, 20)
                      .accessibilityIdentifier(cancelIdentifier);
    auto header = OsDeclVStack({ OsDeclHStack({ field, cancel }).frame({ .minHeight = 60 }),
                                   OsDeclView(std::make_shared<Separator const>(OsColor::secondaryLabelColor())) },
        OsDeclHorizontalAlignment::Center, 0);

    OsDeclView content;
    if (model->searchText.value().empty()) {
        auto recents = model->recentSearchTexts.value();
        if (recents.empty()) {
            content = OsDeclSpacer().frame({ .maxWidth = INFINITY, .maxHeight = INFINITY });
        } else {
            auto headerRow = OsDeclHStack({
                                              OsDeclText(navigationLocalized("Recent Searches"))
                                                  .font(OsDeclFont { OsDeclTextStyle::Title2, 22, OsDeclFontWeight::Semibold, OsDeclFontDesign::Serif })
                                                  .foregroundColor(blackOrWhite)
                                                  .accessibilityAddTraits({ "header" }),
                                              OsDeclSpacer(),
                                              OsDeclButton(OsDeclText(navigationLocalized("Clear")).foregroundColor(blackOrWhite),
                                                  [handler] { handler->clearRecentSearches(); })
                                                  .accessibilityIdentifier(clearIdentifier),
                                          })
                                 .padding(OsDeclEdgeInsets { 25, 25, 15, 25 });
            OsDeclViews column { headerRow, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 0.5).padding(OsDeclEdgeLeading, 25) };
            auto style = chromeStyle;
            column.push_back(OsDeclForEach<std::string>(
                recents, [](std::string const& text) { return text; },
                [style, chooseRecent](std::string const& text) {
                    RecentSearchRow row;
                    row.text = text;
                    row.chromeStyle = style;
                    row.selectAction = chooseRecent;
                    return OsDeclView(std::make_shared<RecentSearchRow const>(std::move(row)));
                }));
            content = OsDeclScrollView(OsDeclVStack(std::move(column)), OsDeclAxis::Vertical, true).id(recentsIdentifier);
        }
    } else {
        auto page = model->searchPage.value();
        auto results = model->searchResults.value();
        auto title = model->loadingTitle.value();
        auto detail = model->loadingDetail.value();
        auto style = chromeStyle;
        auto list = [=](OsDeclGeometryProxy const& geometry) {
            OsDeclViews rows;
            if (page) {
                PageNumberRow row;
                row.page = *page;
                row.chromeStyle = style;
                row.selectAction = [handler, page, close] {
                    handler->didSelect(*page);
                    close();
                };
                rows.push_back(OsDeclView(std::make_shared<PageNumberRow const>(std::move(row))).id("page"));
            }
            OsFloat width = std::max<OsFloat>(0, geometry.size.width - 32);
            for (auto const& result : results) {
                SearchRow row;
                row.result = result;
                row.width = width;
                row.chromeStyle = style;
                row.selectAction = [handler, result, close] {
                    handler->didSelect(result);
                    close();
                };
                rows.push_back(OsDeclView(std::make_shared<SearchRow const>(std::move(row))).id(result.id.uuidString()));
            }
            OsDeclViews firstLine;
            if (title == SearchViewModel::LoadingTitle::searching)
                firstLine.push_back(navigationActivityIndicator().padding(OsDeclEdgeTrailing, 1));
            if (auto text = statusTitle(title))
                firstLine.push_back(OsDeclText(*text)
                                        .font(OsDeclFont::style(OsDeclTextStyle::Headline))
                                        .foregroundColor(blackOrWhite)
                                        .fixedSize(true, false)
                                        .frame({ .maxWidth = INFINITY }));
            OsDeclViews status { OsDeclHStack(std::move(firstLine)) };
            if (auto text = statusDetail(title, detail))
                status.push_back(OsDeclText(*text)
                                     .font(OsDeclFont::style(OsDeclTextStyle::Subheadline))
                                     .foregroundColor(blackOrWhite)
                                     .fixedSize(true, false)
                                     .frame({ .maxWidth = INFINITY }));
            rows.push_back(OsDeclVStack(std::move(status))
                               .padding(10)
                               .onTapGesture([handler] { handler->loadMoreResults(); })
                               .accessibilityIdentifier(statusRowIdentifier)
                               .id("status"));
            FooterView footer;
            footer.wikipediaLink = OsDeclBinding<std::optional<OsURL>>([model] { return model->wikipediaLink.value(); },
                [model](std::optional<OsURL> value) { model->wikipediaLink = std::move(value); });
            footer.webSearchLink = OsDeclBinding<std::optional<OsURL>>([model] { return model->webSearchLink.value(); },
                [model](std::optional<OsURL> value) { model->webSearchLink = std::move(value); });
            footer.chromeStyle = style;
            return OsDeclVStack({ OsDeclList(std::move(rows)), OsDeclView(std::make_shared<FooterView const>(std::move(footer))) },
                OsDeclHorizontalAlignment::Center, 0);
        };
        content = OsDeclGeometryReader(list).onAppear([handler] { handler->resumeSearch(); }).id(resultsIdentifier);
    }

    return OsDeclVStack({ header, OsDeclHStack({ content }, OsDeclVerticalAlignment::Top) }, OsDeclHorizontalAlignment::Center, 0)
        .background(OsDeclMaterialView(OsDeclMaterial::Regular).ignoresSafeArea());
}
