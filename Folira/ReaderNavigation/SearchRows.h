#pragma once

#include "OsColor.h"
#include "OsDeclView.h"
#include "OsFont.h"
#include "OsURL.h"
#include "SearchInteractor.h"
#include "SearchResultLayoutManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ChromeStyle;

// The in-book search screen's list pieces. Each reads its chrome style's
// colour scheme when its content is built (it does not observe it): black
// text on a light scheme, white otherwise.

// The shared fonts of the rows, made once per process.
struct SearchRowFonts {
    OsDeclFont chapter;   // subheadline, semibold
    OsDeclFont serif;     // subheadline, serif design
    OsFont measuring;     // the platform's subheadline font, for measuring passages
    static SearchRowFonts const& shared();
};
// Black on a light scheme, white otherwise.
OsColor searchForegroundColor(ChromeStyle const&);
// 8C8C90 on a light scheme, A1A1A5 otherwise.
OsColor searchPageNameColor(ChromeStyle const&);

// The passage around a match: the text before and after in the font and
// text colour, the match in the bold face and bold colour, limited to the
// layout manager's lines.
struct SearchResultText : OsDeclComponentOf<SearchResultText> {
    std::shared_ptr<SearchResultLayoutManager> layoutManager;
    OsDeclFont font;
    OsColor textColor;
    OsColor boldColor;
    OsDeclView body(OsDeclContext&) const override;
};

// One search result: chapter and page name, then the passage (at most 3
// lines, shortened around the match).
struct SearchRow : OsDeclComponentOf<SearchRow> {
    SearchResultEntity result;
    // The row's width less its horizontal paddings.
    OsFloat width { 0 };
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::function<void()> selectAction;
    static constexpr int64_t passageLineLimit = 3;

    OsDeclView body(OsDeclContext&) const override;
    // Chapter, the whole passage (when there is one) and "Page <name>", joined by ", ".
    std::string accessibilityLabelText() const;
    // The passage as the layout manager takes it (the match in UTF-16 units).
    static SearchResultLayoutManager::Passage layoutPassage(SearchResultEntity::Passage const&);
};

// "Page xii", "Page 12, Chapter 3" or "Page 12", from the table or these defaults.
std::string pageCaptionText(SearchPage const&);
OsDeclView pageCaption(SearchPage const&);

// The page the query names.
struct PageNumberRow : OsDeclComponentOf<PageNumberRow> {
    SearchPage page { SearchPage::Number {} };
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::function<void()> selectAction;
    OsDeclView body(OsDeclContext&) const override;
};

// One earlier query; a tap hands its text back.
struct RecentSearchRow : OsDeclComponentOf<RecentSearchRow> {
    std::string text;
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::function<void(std::string const&)> selectAction;
    OsDeclView body(OsDeclContext&) const override;
};

// The links under the results: the encyclopedia at the leading side, the
// web search at the trailing side; a missing address leaves its slot empty.
struct FooterView : OsDeclComponentOf<FooterView> {
    OsDeclBinding<std::optional<OsURL>> wikipediaLink;
    OsDeclBinding<std::optional<OsURL>> webSearchLink;
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsDeclView body(OsDeclContext&) const override;

    // Whether a link may be handed to the system: a secure web address
    // without dot segments in its path, or the platform's web-search
    // address with its query only. A query from book text must never turn
    // into another place or a local resource.
    static bool isOpenableLink(OsURL const&);
};
