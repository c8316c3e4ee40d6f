#include "SampleHeaderView.h"

#include "BuyButtonStyle.h"
#include "ChromeStyle.h"
#include "OsBundle.h"
#include "OsImageView.h"
#include "REConstants.h"
#include "SampleHeaderModule.h"
#include "ViewFrameKeys.h"

namespace {
std::string localized(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}
}

OsSize SampleHeaderView::coverFrame(OsFloat width, OsFloat height) const
{
    if (width > height)
        return { coverImageLandscapeSize, coverImageLandscapeSize };
    if (height <= 0)
        return { coverImagePortraitWidth, coverImagePortraitHeight };
    double ratio = width / height;
    if (ratio < 0.641025641025641)
        return { coverImagePortraitWidth, coverImagePortraitHeight };
    return { ratio * 70, coverImagePortraitHeight };
}

std::string SampleHeaderView::wantToReadAccessibilityLabel(bool isInWantToRead)
{
    return localized(isInWantToRead ? "Remove from \\U2018Want to Read\\U2019" : "Add to \\U2018Want to Read\\U2019");
}

OsDeclView SampleHeaderView::body(OsDeclContext& context) const
{
    context.observe(*viewModel);
    auto chrome = context.environmentObject<ChromeStyle>();
    context.observe(*chrome);
    auto vertical = context.environment(OsDeclEnvVerticalSizeClass);
    auto horizontal = context.environment(OsDeclEnvHorizontalSizeClass);
    auto sizeCategory = context.environment(OsDeclEnvContentSizeCategory);
    auto colorScheme = context.environment(OsDeclEnvColorScheme);
    bool isRegular = vertical == OsDeclSizeClass::Regular && horizontal == OsDeclSizeClass::Regular;
    auto const& model = *viewModel;
    bool disabled = model.disabled.value();

    auto cover = model.coverImage.value();
    auto frame = coverFrame(cover.pixelWidth(), cover.pixelHeight());
    auto coverView = OsDeclViewRepresentable("SampleHeaderCover",
        [] {
            auto view = OsImageView::create();
            view->setContentMode(OsViewContentMode::ScaleAspectFit);
            return view;
        },
        [cover](OsView& view) { static_cast<OsImageView&>(view).setImage(cover); })
                         .frame(frame.width, frame.height)
                         .accessibilityHidden(true);

    OsDeclViews texts;
    auto titleFont = isRegular ? OsDeclFont::style(OsDeclTextStyle::Headline) : OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Semibold);
    texts.push_back(OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::AccessibilityLarge,
        OsDeclText(model.title.value()).font(titleFont).foregroundColor(chrome->pageTextColor.value()).lineLimit(2)));
    if (vertical == OsDeclSizeClass::Regular && sizeCategory < OsContentSizeCategory::AccessibilityMedium) {
        texts.push_back(OsDeclText(model.author.value())
                            .font(OsDeclFont::style(isRegular ? OsDeclTextStyle::Body : OsDeclTextStyle::Subheadline))
                            .foregroundColor(OsColor::secondaryLabelColor())
                            .lineLimit(1));
    }
    auto textColumn = OsDeclVStack(texts, OsDeclHorizontalAlignment::Leading, textSpacing);

    OsDeclViews row { coverView, textColumn, OsDeclSpacer() };
    if (isRegular) {
        bool inWantToRead = model.isInWantToRead.value();
        auto font = OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Semibold);
        auto label = OsDeclHStack({ OsDeclImage(inWantToRead ? "checkmark" : "plus").accessibilityHidden(true), OsDeclText(localized("WANT TO READ")) },
            OsDeclVerticalAlignment::Center, 4)
                         .font(font)
                         .frame(OsDeclView::FlexibleFrame { REConstants::sampleButtonMinimumWidth, std::nullopt, std::nullopt,
                             REConstants::sampleButtonMinimumHeight, std::nullopt, std::nullopt, {} })
                         .padding(OsDeclEdgeHorizontal, REConstants::sampleButtonHorizontalPadding)
                         .background(chrome->secondaryButtonFillColor.value())
                         .foregroundColor(chrome->secondaryButtonLabelColor.value())
                         .cornerRadius(100)
                         .clipped();
        auto handler = eventHandler;
        row.push_back(OsDeclButton(label,
            [handler] {
                if (auto target = handler.lock())
                    target->wantToReadButtonTapped();
            })
                          .disabled(disabled)
                          .accessibilityLabel(wantToReadAccessibilityLabel(inWantToRead))
                          .accessibilityIdentifier("SampleHeaderWantToReadButton"));
    }
    row.push_back(model.buyButton.value()
                      .environment(OsDeclEnvColorScheme, colorScheme)
                      .environment(BuyButtonStyleKey, BuyButtonViewStyle::fromChromeStyle(*chrome))
                      .disabled(disabled));

    OsFloat spacing = isRegular ? bottomRegularSpacing : bottomCompactSpacing;
    auto band = OsDeclVStack({ OsDeclHStack(row, OsDeclVerticalAlignment::Center, 8).padding(OsDeclEdgeVertical, spacing) });
    return OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, band)
        .background(OsColor::clearColor())
        .ignoresSafeArea();
}
