#include "BookNavigationHeaderView.h"

#include "AccessibilityModifiers.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "IconButtonStyle.h"
#include "OsBundle.h"

OsDeclView BookNavigationHeaderView::body(OsDeclContext& context) const
{
    auto chrome = context.environmentObject<ChromeStyle>();
    context.observe(*chrome);
    auto book = presenter && presenter->bookProviderService() ? presenter->bookProviderService()->bookEntity() : nullptr;
    std::string title = book ? book->title() : std::string();
    std::string shownDetails = details ? details() : std::string();
    std::string spokenDetails = accessibleDetails ? accessibleDetails() : std::string();
    std::string row = isTOC ? OsBundle::mainBundle()->localizedString("Page", "", "") + " " + shownDetails : shownDetails;
    auto detailsColor = chrome->isLight() ? OsColor::blackColor() : OsColor::whiteColor();
    auto texts = OsDeclVStack({
                                  OsDeclText(title)
                                      .font(OsDeclFont::style(OsDeclTextStyle::Headline).weighted(OsDeclFontWeight::Semibold))
                                      .lineLimit(2),
                                  OsDeclSpacer().frame(std::nullopt, 4),
                                  OsDeclText(row).font(OsDeclFont::style(OsDeclTextStyle::Subheadline)).foregroundColor(detailsColor),
                              },
        OsDeclHorizontalAlignment::Leading)
                     .padding(OsDeclEdgeLeading, 24)
                     .accessibilityElementCombine()
                     .accessibilityLabel(title + ", " + spokenDetails)
                     .accessibilityAddTraits({ "header" })
                     .accessibilityIdentifier("Navigation Header");
    auto model = viewModel;
    CloseButton close;
    close.action = [model] {
        if (model)
            model->overlay = std::nullopt;
    };
    auto closeColumn = OsDeclVStack({ accessibilityShowsCloseButtonLCV(OsDeclMake<CloseButton>(std::move(close)).fixedSize().accessibilityIdentifier("Close Bookmarks & Notes")),
                                        OsDeclSpacer() })
                           .frame(std::nullopt, 80)
                           .padding(OsDeclEdgeTrailing, 16);
    return OsDeclHStack({ texts, OsDeclSpacer(), closeColumn });
}
