#include "SearchRows.h"

#include "ChromeStyle.h"
#include "NavigationText.h"
#include "OpenURLAction.h"
#include "OsApplication.h"
#include "OsDeclNodes.h"
#include "OsLabel.h"
#include "OsLog.h"
#include "OsStringUtilities.h"
#include "OsUTF16.h"
#include "SmallChromeViews.h"

#include <cmath>

namespace {
OsLog& searchRowsLog()
{
    static OsLog* log = new OsLog("com.kestrane.Folira", "Folira/SearchRows");
    return *log;
}

bool isLight(ChromeStyle const& style)
{
    return style.colorScheme.value() == OsDeclColorScheme::Light;
}

// The label that draws the three runs.
std::shared_ptr<OsLabel> makeResultLabel()
{
    auto label = OsLabel::create();
    label->setLineBreakMode(OsLineBreakMode::ByWordWrapping);
    label->setTextAlignment(OsTextAlignment::Natural);
    return label;
}

OsAttributedString joinedRuns(SearchResultLayoutManager::Result const& parts, OsFont const& font, OsFont const& bold, OsColor textColor, OsColor boldColor)
{
    OsTextAttributes plain;
    plain.font = font;
    plain.color = textColor;
    OsTextAttributes strong;
    strong.font = bold;
    strong.color = boldColor;
    OsAttributedString text(parts.prefixText, plain);
    text.append(OsAttributedString(parts.boldText, strong));
    text.append(OsAttributedString(parts.postfixText, plain));
    return text;
}
}

OpenURLAction resolvedOpenURLAction(OpenURLAction const& fromEnvironment)
{
    if (fromEnvironment)
        return fromEnvironment;
    return [](OsURL const& url) {
        if (auto application = OsApplication::sharedApplication())
            application->openURL(url, {}, [](bool) { });
    };
}

SearchRowFonts const& SearchRowFonts::shared()
{
    static SearchRowFonts const* fonts = [] {
        auto* made = new SearchRowFonts;
        made->chapter = OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Semibold);
        made->serif = OsDeclFont::style(OsDeclTextStyle::Subheadline);
        made->serif.design = OsDeclFontDesign::Serif;
        made->measuring = OsFont::preferredFontForTextStyle(OsFontTextStyle::Subheadline);
        return made;
    }();
    return *fonts;
}

OsColor searchForegroundColor(ChromeStyle const& style)
{
    return isLight(style) ? OsColor::blackColor() : OsColor::whiteColor();
}

OsColor searchPageNameColor(ChromeStyle const& style)
{
    return colorWithRGBAHex(isLight(style) ? 0x8C8C90FF : 0xA1A1A5FF);
}

// MARK: SearchResultText

OsDeclView SearchResultText::body(OsDeclContext& context) const
{
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    auto parts = layoutManager ? layoutManager->generateResult() : SearchResultLayoutManager::Result {};
    auto maximumLines = layoutManager ? layoutManager->configuration().maximumLines : 0;
    OsFont regular = font.resolved(category);
    OsFont bold = font.bold().resolved(category);
    auto text = joinedRuns(parts, regular, bold, textColor, boldColor);
    auto joined = parts.prefixText + parts.boldText + parts.postfixText;
    auto measure = [text, maximumLines](OsDeclProposedSize proposal) {
        auto label = makeResultLabel();
        label->setAttributedText(text);
        label->setNumberOfLines(maximumLines);
        OsFloat width = proposal.width && std::isfinite(*proposal.width) ? *proposal.width : 10000;
        auto size = label->sizeThatFits({ width, 10000 });
        return OsSize { std::min(size.width, width), size.height };
    };
    return OsDeclViewRepresentable(
        "SearchResultText", [] { return makeResultLabel(); },
        [text, maximumLines](OsView& view) {
            auto& label = static_cast<OsLabel&>(view);
            label.setAttributedText(text);
            label.setNumberOfLines(maximumLines);
        },
        measure)
        .accessibilityLabel(joined);
}

// MARK: SearchRow

SearchResultLayoutManager::Passage SearchRow::layoutPassage(SearchResultEntity::Passage const& passage)
{
    auto& text = passage.text;
    size_t start = std::min(passage.location, text.size());
    size_t end = std::min(passage.location + passage.length, text.size());
    size_t location = OsByteOffsetToUTF16Offset(text, start);
    size_t length = OsByteOffsetToUTF16Offset(text, end) - location;
    return { text, location, length };
}

std::string SearchRow::accessibilityLabelText() const
{
    std::vector<std::string> parts { result.chapter };
    if (result.passage)
        parts.push_back(result.passage->text);
    parts.push_back(navigationFormat(navigationLocalized("Page %@"), { result.pageName }));
    std::string label;
    for (auto const& part : parts)
        label += (label.empty() ? "" : ", ") + part;
    return label;
}

OsDeclView SearchRow::body(OsDeclContext&) const
{
    auto const& fonts = SearchRowFonts::shared();
    auto foreground = searchForegroundColor(*chromeStyle);
    OsDeclViews column;
    column.push_back(OsDeclHStack({
                                      OsDeclText(result.chapter).font(fonts.chapter).foregroundColor(foreground).lineLimit(1),
                                      OsDeclSpacer(),
                                      OsDeclText(result.pageName).font(fonts.serif).lineLimit(1).foregroundColor(searchPageNameColor(*chromeStyle)),
                                  })
                         .padding(OsDeclEdgeBottom, 0.5));
    if (result.passage) {
        SearchResultText passage;
        // A new layout manager per build: nothing is cached between builds.
        passage.layoutManager = std::make_shared<SearchResultLayoutManager>(layoutPassage(*result.passage), width, fonts.measuring, passageLineLimit);
        passage.font = fonts.serif;
        passage.textColor = foreground;
        passage.boldColor = foreground;
        column.push_back(OsDeclView(std::make_shared<SearchResultText const>(std::move(passage))).frame({ .maxHeight = INFINITY }));
    }
    auto action = selectAction;
    return OsDeclVStack(std::move(column), OsDeclHorizontalAlignment::Leading)
        .padding(OsDeclEdgeVertical, 8)
        .padding(OsDeclEdgeHorizontal, 16)
        .onTapGesture([action] {
            if (action)
                action();
        })
        .accessibilityElementCombine()
        .accessibilityLabel(accessibilityLabelText());
}

// MARK: PageNumberRow

std::string pageCaptionText(SearchPage const& page)
{
    if (auto named = std::get_if<SearchPage::PhysicalName>(&page.value))
        return navigationFormat(navigationLocalized("Search_Result_Page_Name", "Page %@"), { named->name });
    auto const& numbered = std::get<SearchPage::Number>(page.value);
    if (numbered.chapterName)
        return navigationFormat(navigationLocalized("Search_Result_Page_Number_Chapter", "Page %d, %@"),
            { std::to_string(numbered.number), *numbered.chapterName });
    return navigationFormat(navigationLocalized("Search_Result_Page_Number", "Page %d"), { std::to_string(numbered.number) });
}

OsDeclView pageCaption(SearchPage const& page)
{
    return OsDeclText(pageCaptionText(page)).font(OsDeclFont::style(OsDeclTextStyle::Headline));
}

OsDeclView PageNumberRow::body(OsDeclContext&) const
{
    auto action = selectAction;
    return OsDeclHStack({ pageCaption(page).foregroundColor(searchForegroundColor(*chromeStyle)).lineLimit(1), OsDeclSpacer() })
        .padding(16)
        .onTapGesture([action] {
            if (action)
                action();
        });
}

// MARK: RecentSearchRow

OsDeclView RecentSearchRow::body(OsDeclContext&) const
{
    auto action = selectAction;
    auto text = this->text;
    auto row = OsDeclHStack({
                                // The "search_glyph" artwork is the platform's magnifying glass.
                                OsDeclResizable(OsDeclImage("magnifyingglass"))
                                    .frame(15, 15)
                                    .foregroundColor(OsColor::secondaryLabelColor())
                                    .accessibilityHidden(true),
                                OsDeclText(text)
                                    .foregroundColor(searchForegroundColor(*chromeStyle))
                                    .font(OsDeclFont::style(OsDeclTextStyle::Subheadline))
                                    .padding(OsDeclEdgeLeading, 10),
                                OsDeclSpacer(),
                            })
                   .padding(OsDeclEdgeVertical, 15)
                   .padding(OsDeclEdgeHorizontal, 25)
                   .onTapGesture([action, text] {
                       if (action)
                           action(text);
                   })
                   .accessibilityElementCombine();
    return OsDeclVStack({ row, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 0.5).padding(OsDeclEdgeLeading, 50) });
}

// MARK: FooterView

bool FooterView::isOpenableLink(OsURL const& url)
{
    auto scheme = url.scheme();
    if (scheme == "x-web-search")
        return url.host().empty() && (url.path().empty() || url.path() == "/") && url.query().has_value();
    if (scheme != "https" || url.host().empty())
        return false;
    for (auto const& segment : OsSplit(url.path(), '/')) {
        if (segment == "." || segment == "..")
            return false;
    }
    return true;
}

OsDeclView FooterView::body(OsDeclContext& context) const
{
    auto open = resolvedOpenURLAction(context.environment(OpenURLActionKey));
    auto foreground = searchForegroundColor(*chromeStyle);
    auto link = [&](std::optional<OsURL> const& address, std::string const& key) -> OsDeclView {
        if (!address)
            return OsDeclEmpty();
        auto url = *address;
        auto label = OsDeclText(navigationLocalized(key)).font(OsDeclFont::system(18)).foregroundColor(foreground).lineLimit(1);
        return OsDeclButton(label, [open, url] {
            if (!isOpenableLink(url)) {
                searchRowsLog().error("Refusing to open a search link of scheme '{}'", OsPublic(url.scheme()));
                return;
            }
            open(url);
        });
    };
    auto row = OsDeclHStack({
                                link(wikipediaLink ? wikipediaLink.value() : std::nullopt, "Search Wikipedia"),
                                OsDeclSpacer(),
                                link(webSearchLink ? webSearchLink.value() : std::nullopt, "Search the Web"),
                            })
                   .padding(12);
    return OsDeclVStack({ OsDeclView(std::make_shared<Separator const>(OsColor::grayColor())), row }, OsDeclHorizontalAlignment::Center, 0)
        .background(OsDeclColor(OsColor::clearColor()).ignoresSafeArea());
}
