#include "BookNavigationHeaderView.h"

#include "AccessibilityModifiers.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "IconButtonStyle.h"
#include "NavigationText.h"
#include "OsImageView.h"
#include "OsLayer.h"
#include "OsUserDefaults.h"

namespace {
constexpr OsFloat coverLeadingSpace = 24;
constexpr OsFloat coverTrailingSpace = 3;
constexpr OsFloat titleGap = 4;
constexpr OsFloat closeTrailingSpace = 16;
constexpr OsFloat chevronSpacing = 4;
constexpr OsFloat chevronSize = 12;
constexpr int titleLineLimit = 2;
}

OsDeclView AccessibilityConditionallyCombined::apply(OsDeclView content) const
{
    if (!combined)
        return content;
    std::string label;
    for (size_t index = 0; index < labelComponents.size(); ++index)
        label += (index == 0 ? "" : ", ") + labelComponents[index];
    return content.accessibilityElementCombine().accessibilityLabel(label).accessibilityAddTraits(traits);
}

BookNavigationHeaderView::BookNavigationHeaderView(std::shared_ptr<BookReaderPresenter> presenter, std::shared_ptr<BookReaderViewModel> viewModel,
    std::function<std::string()> details, std::function<std::string()> accessibleDetails, bool isTOC)
    : presenter(std::move(presenter))
    , viewModel(std::move(viewModel))
    , details(std::move(details))
    , accessibleDetails(std::move(accessibleDetails))
    , isTOC(isTOC)
{
}

OsSize BookNavigationHeaderView::coverSize(OsSize imageSize)
{
    if ((imageSize.width == 0 && imageSize.height == 0) || imageSize.height <= 0 || !(imageSize.width >= 0))
        return { coverHeight, coverHeight };
    return { coverHeight / imageSize.height * imageSize.width, coverHeight };
}

std::string BookNavigationHeaderView::bookTitle() const
{
    auto service = presenter ? presenter->bookProviderService() : nullptr;
    auto entity = service ? service->bookEntity() : nullptr;
    return entity ? entity->title() : std::string();
}

bool BookNavigationHeaderView::showPhysicalPageNumbers()
{
    return OsUserDefaults::standardUserDefaults()->boolForKey(showPhysicalPagesKey);
}

void BookNavigationHeaderView::setShowPhysicalPageNumbers(bool value)
{
    OsUserDefaults::standardUserDefaults()->setBool(value, showPhysicalPagesKey);
}

OsDeclView BookNavigationHeaderView::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);
    context.observe(*viewModel);
    // Mirrors the stored choice so that choosing redraws at once.
    auto physical = context.state<bool>(showPhysicalPageNumbers());
    bool light = style->colorScheme.value() == OsDeclColorScheme::Light;
    OsColor detailsColor = light ? OsColor::blackColor() : OsColor::whiteColor();
    bool hasPhysicalPages = viewModel->hasPhysicalPages.value();
    auto detailsText = details ? details() : std::string();
    auto spokenDetails = accessibleDetails ? accessibleDetails() : std::string();
    auto title = bookTitle();

    // Cover.
    std::optional<OsImage> image = viewModel->coverImage.value();
    OsSize size = coverSize(image ? image->size() : OsSize {});
    auto cover = OsDeclViewRepresentable(
        "Cover",
        [] {
            auto view = OsImageView::create();
            view->setContentMode(OsViewContentMode::ScaleAspectFit);
            return view;
        },
        [image](OsView& view) { static_cast<OsImageView&>(view).setImage(image); }, [size](OsDeclProposedSize) { return size; })
                     .frame(size.width, size.height, OsDeclAlignment::leading())
                     .padding(OsDeclEdgeInsets { 0, coverLeadingSpace, 0, coverTrailingSpace })
                     .accessibilityHidden(true)
                     .accessibilityIdentifier("NavigationHeaderCover");

    // Details row.
    auto detailsView = OsDeclText(detailsText).font(OsDeclFont::style(OsDeclTextStyle::Subheadline)).foregroundColor(detailsColor);
    OsDeclView rowText = detailsView;
    if (isTOC) {
        auto pageWord = OsDeclText(navigationLocalized("Page")).font(OsDeclFont::style(OsDeclTextStyle::Subheadline)).foregroundColor(OsColor::secondaryLabelColor());
        rowText = OsDeclHStack({ pageWord, detailsView }, OsDeclVerticalAlignment::FirstTextBaseline, 4);
    }
    OsDeclView detailsRow;
    if (!hasPhysicalPages) {
        detailsRow = rowText.accessibilityLabel(spokenDetails);
    } else {
        auto pageNumbers = navigationLocalized("Page Numbers");
        auto label = OsDeclHStack({ rowText,
                                      OsDeclImage("chevron.down")
                                          .font(OsDeclFont::system(chevronSize, OsDeclFontWeight::Semibold))
                                          .foregroundColor(detailsColor)
                                          .accessibilityLabel(pageNumbers) },
            OsDeclVerticalAlignment::Center, chevronSpacing)
                         .accessibilityLabel(spokenDetails);
        auto choose = [physical](bool value) {
            setShowPhysicalPageNumbers(value);
            physical.set(value);
        };
        bool current = physical.value();
        std::vector<OsDeclMenuItem> choices {
            { navigationLocalized("Digital Book"), current ? "" : "checkmark", [choose] { choose(false); } },
            { navigationLocalized("Print Edition"), current ? "checkmark" : "", [choose] { choose(true); } },
        };
        detailsRow = OsDeclMenu(label, choices).accessibilityIdentifier(pageNumbers);
    }

    auto texts = OsDeclVStack({ OsDeclText(title)
                                    .font(OsDeclFont::style(OsDeclTextStyle::Headline).weighted(OsDeclFontWeight::Semibold))
                                    .lineLimit(titleLineLimit)
                                    .foregroundColor(detailsColor)
                                    .accessibilityAddTraits({ "header" }),
                                  OsDeclSpacer(0).frame(std::nullopt, titleGap),
                                  OsDeclHStack({ detailsRow }) },
        OsDeclHorizontalAlignment::Leading);
    AccessibilityConditionallyCombined combining { !hasPhysicalPages, { title, spokenDetails }, { "header" } };
    auto partOne = combining.apply(OsDeclHStack({ cover, texts }));

    auto model = viewModel;
    CloseButton close;
    close.faded = false;
    close.action = [model] { model->overlay = std::nullopt; };
    auto closeColumn = OsDeclVStack({ accessibilityShowsCloseButtonLCV(OsDeclView(std::make_shared<CloseButton const>(std::move(close)))
                                                                          .fixedSize()
                                                                          .accessibilityIdentifier(closeButtonIdentifier)),
                                        OsDeclSpacer() })
                           .frame(std::nullopt, coverHeight)
                           .padding(OsDeclEdgeTrailing, closeTrailingSpace);
    return OsDeclHStack({ partOne, OsDeclSpacer(), closeColumn });
}
