#include "InfoBarView.h"

#include "AccessibilityModifiers.h"
#include "ChromeEnvironmentKeys.h"
#include "ChromeMaterial.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "FixedClipped.h"
#include "HXAccessibilityFlags.h"
#include "InfoBarViewModel.h"
#include "OsAccessibilitySettings.h"
#include "OsBundle.h"

#include <algorithm>
#include <type_traits>

namespace InfoBarViewDetail {

OsDeclTransition infoBarMoveAndFade(OsDeclEdge edge)
{
    return OsDeclTransition::move(edge).combined(OsDeclTransition::opacity());
}

// The three text styles of a message: footnote in the scroll modes,
// subheadline otherwise.
struct InfoBarTextStyles {
    OsDeclFont font;
    OsColor secondary;

    OsDeclView title(std::string const& text, bool allowMultiline) const
    {
        return OsDeclText(text).font(font.weighted(OsDeclFontWeight::Semibold)).lineLimit(allowMultiline ? 2 : 1).foregroundColor(secondary);
    }
    OsDeclView body(std::string const& text) const
    {
        return OsDeclText(text).font(font).lineLimit(2).foregroundColor(secondary).accessibilityHidden(false);
    }
    OsDeclView emphasised(std::string const& text, OsColor color) const
    {
        return OsDeclText(text).font(font.weighted(OsDeclFontWeight::Bold)).lineLimit(2).foregroundColor(color);
    }
};

OsDeclView infoBarSeparatorSpacer()
{
    return OsDeclColor(OsColor::clearColor()).frame(InfoBarMessageView::separatorSpacerWidth, 0);
}

} // namespace InfoBarViewDetail

using namespace InfoBarViewDetail;

InfoBarView::InfoBarView(std::shared_ptr<InfoBarEventHandling> handler, std::shared_ptr<InfoBarViewModel> model)
    : eventHandler(std::move(handler))
    , viewModel(std::move(model))
{
}

OsDeclView InfoBarView::body(OsDeclContext& context) const
{
    context.observe(*viewModel);
    bool environmentAllowsHandle = context.environment(ShowCloseAffordanceKey);
    auto closeAction = context.environment(InfoBarCloseActionKey);

    InfoBarMessageView messageView;
    messageView.viewModel = viewModel;
    // With no message the bar keeps its line: a blank title.
    messageView.message = viewModel->message.value().value_or(InfoBar::Content::titleText(" ", true, false, false));
    messageView.fadeWidth = fadeWidth;
    OsDeclViews rows { OsDeclView(std::make_shared<InfoBarMessageView const>(std::move(messageView))) };

    if (environmentAllowsHandle && viewModel->showsCloseAffordance()) {
        auto bar = OsDeclRoundedRectangle(handleCornerRadius, OsColor::secondaryLabelColor().withAlphaComponent(handleOpacity))
                       .frame(handleWidth, handleHeight)
                       .padding(handlePadding)
                       .padding(OsDeclEdgeHorizontal, handleSidePadding);
        auto handle = OsDeclVStack({ bar }, OsDeclHorizontalAlignment::Center)
                          .frame(OsDeclView::FlexibleFrame { .maxWidth = INFINITY, .maxHeight = INFINITY })
                          .transition(infoBarMoveAndFade(OsDeclEdge::Bottom))
                          .onTapGesture([closeAction] {
                              if (closeAction)
                                  closeAction();
                          })
                          .accessibilityLabel(OsBundle::mainBundle()->localizedString("Close", ""))
                          .accessibilityAddTraits({ "button" })
                          .accessibilityIdentifier("Close Book, paging mode");
        rows.push_back(accessibilityShowsCloseButtonLCV(handle));
    }
    return OsDeclVStack(std::move(rows), OsDeclHorizontalAlignment::Center, barSpacing);
}

OsDeclView InfoBarMessageView::body(OsDeclContext& context) const
{
    context.observe(*viewModel);
    OsFloat availableWidth = context.environment(InfoBarAvailableWidthKey);
    bool pill = context.environment(InfoBarViewModeKey) == InfoBarView::Mode::pill;
    bool isDisplayedAtTop = context.environment(IsDisplayedAtTopKey);
    bool isScrollMode = context.environment(IsScrollModeKey);
    auto chromeStyle = context.environmentObject<ChromeStyle>();

    InfoBarTextStyles styles { OsDeclFont::style(isScrollMode ? OsDeclTextStyle::Footnote : OsDeclTextStyle::Subheadline), OsColor::secondaryLabelColor() };
    OsColor labelColor = chromeStyle->colorScheme.value() == OsDeclColorScheme::Light ? OsColor::blackColor() : OsColor::whiteColor();
    bool multi = message.allowMultiline();

    auto contentViews = [&]() -> OsDeclViews {
        return std::visit([&](auto const& content) -> OsDeclViews {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, InfoBar::Content::TitleText>) {
                bool external = viewModel->titleIsRenderedExternally.value();
                return { styles.title(content.text, content.allowMultiline).opacity(external ? 0 : 1).accessibilityHidden(external) };
            } else if constexpr (std::is_same_v<T, InfoBar::Content::PlainText>) {
                OsDeclViews views;
                if (!viewModel->hidesIcon()) {
                    views.push_back(OsDeclImage("checkmark.circle.fill").font(styles.font).foregroundColor(chromeStyle->checkmarkIconColor()));
                    views.push_back(styles.body(" "));
                }
                views.push_back(styles.body(content.text));
                return views;
            } else if constexpr (std::is_same_v<T, InfoBar::Content::Action>) {
                return { styles.emphasised(content.primary, styles.secondary), styles.emphasised(":", styles.secondary), infoBarSeparatorSpacer(),
                    styles.body(content.description) };
            } else {
                if (!content.description)
                    return { styles.emphasised(content.primary, labelColor) };
                OsDeclViews views;
                if (!content.primary.empty()) {
                    views.push_back(styles.emphasised(content.primary, labelColor));
                    views.push_back(infoBarSeparatorSpacer());
                    views.push_back(styles.body("•"));
                    views.push_back(infoBarSeparatorSpacer());
                }
                views.push_back(styles.body(*content.description));
                return views;
            }
        }, message.value);
    };

    bool textOnly = viewModel->overrideIsTextModeOnly.value_or(viewModel->showsCloseAffordance());
    auto pillView = [&](PillVariant variant) -> OsDeclView {
        // Text-only content never gets a pill: nothing is drawn for it.
        if (textOnly)
            return OsDeclEmpty();
        auto row = OsDeclHStack(contentViews(), OsDeclVerticalAlignment::Center, 0);
        if (variant == PillVariant::card)
            row = row.padding(OsDeclEdgeHorizontal, cardSidePadding).frame(std::nullopt, cardHeight);
        else
            row = row.padding(capsulePadding);
        row = chromeMaterial(row);
        row = variant == PillVariant::card ? row.mask(OsDeclRoundedRectangle(cardCornerRadius, OsColor::whiteColor()))
                                           : row.mask(OsDeclCapsule(OsColor::whiteColor()));
        if (variant == PillVariant::clippedCapsule)
            row = clipHorizontallyWithFadeout(fixedClipped(row), availableWidth, fadeWidth);
        row = row.shadow(OsColor::blackColor().withAlphaComponent(shadowOpacity), shadowRadius, 0, shadowOffsetY)
                  .padding(OsDeclEdgeBottom, pillOuterPadding)
                  .padding(OsDeclEdgeTop, isDisplayedAtTop ? pillOuterPadding : 0);
        if (variant == PillVariant::card)
            row = row.offset(0, (cardHeight - nominalPillHeight) / 2);
        return row.transition(infoBarMoveAndFade(OsDeclEdge::Top));
    };
    auto centredPill = [&](PillVariant variant) { return OsDeclZStack({ pillView(variant) }); };
    auto line = [&] { return OsDeclHStack(contentViews(), OsDeclVerticalAlignment::Center, 0).transition(infoBarMoveAndFade(OsDeclEdge::Top)); };

    OsDeclView chosen;
    if (!pill && !multi) {
        chosen = OsDeclViewThatFits({ line().fixedSize(), clipHorizontallyWithFadeout(fixedClipped(line()), availableWidth, fadeWidth) },
            OsDeclAxis::Horizontal)
                     .frame(std::max<OsFloat>(availableWidth, 0), std::nullopt);
    } else if (!pill) {
        chosen = OsDeclViewThatFits({ line().fixedSize(), centredPill(PillVariant::card) }, OsDeclAxis::Horizontal);
    } else if (multi) {
        chosen = OsDeclViewThatFits({ centredPill(PillVariant::capsule).fixedSize(), centredPill(PillVariant::card) });
    } else {
        chosen = centredPill(PillVariant::clippedCapsule);
    }
    InfoBarMessageViewAccessibilityModifier modifier;
    modifier.content = chosen;
    return OsDeclView(std::make_shared<InfoBarMessageViewAccessibilityModifier const>(std::move(modifier)));
}

OsDeclView InfoBarMessageViewAccessibilityModifier::body(OsDeclContext& context) const
{
    // Read so that a change of either setting re-evaluates the message.
    (void)context.environment(OsDeclEnvVoiceOverEnabled);
    (void)OsAccessibilitySettings::isSwitchControlRunning();
    // The static-text trait is removed again right after it would be added,
    // so with navigation services on the message carries neither trait.
    auto view = content;
    if (!accessibilityNavigationServicesEnabled())
        view = view.accessibilityAddTraits({ "button" });
    return view;
}
