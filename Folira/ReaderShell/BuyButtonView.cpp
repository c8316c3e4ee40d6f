#include "BuyButtonView.h"

#include "BuyButtonModule.h"
#include "HXColors.h"
#include "OsBezierPath.h"
#include "OsGraphicsContext.h"
#include "REConstants.h"
#include "ViewFrameKeys.h"

#include <algorithm>
#include <cmath>

void BuyButtonSpinnerView::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    // Eight spokes fading round the dial, as a still frame of the spin.
    OsPoint centre { bounds.midX(), bounds.midY() };
    double radius = std::min(bounds.size.width, bounds.size.height) / 2;
    for (int spoke = 0; spoke < 8; ++spoke) {
        double angle = spoke * M_PI / 4 - M_PI / 2;
        OsBezierPath path;
        path.lineWidth = 2;
        path.lineCap = OsLineCap::Round;
        path.moveTo({ centre.x + std::cos(angle) * radius * 0.45, centre.y + std::sin(angle) * radius * 0.45 });
        path.lineTo({ centre.x + std::cos(angle) * radius * 0.9, centre.y + std::sin(angle) * radius * 0.9 });
        context.setStrokeColor(tint.withAlphaComponent(tint.alpha * (0.25 + 0.75 * spoke / 7.0)));
        context.strokePath(path);
    }
}

double RadialProgress::clampedProgress(double progress)
{
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
}

void RadialProgressView::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    double diameter = std::min(bounds.size.width, bounds.size.height);
    if (diameter <= 0)
        return;
    OsPoint centre { bounds.midX(), bounds.midY() };
    double radius = std::max(diameter / 2 - RadialProgress::lineWidth / 2, 0.0);
    OsBezierPath track;
    track.lineWidth = RadialProgress::lineWidth;
    track.addArc(centre, radius, 0, 2 * M_PI, true);
    context.setStrokeColor(tint.withAlphaComponent(tint.alpha * backgroundOpacity));
    context.strokePath(track);
    double fraction = RadialProgress::clampedProgress(progress);
    if (fraction <= 0)
        return;
    // From twelve o'clock, clockwise on the screen.
    double start = 3 * M_PI / 2;
    OsBezierPath arc;
    arc.lineWidth = RadialProgress::lineWidth;
    arc.lineCap = OsLineCap::Round;
    arc.lineJoin = OsLineJoin::Round;
    arc.addArc(centre, radius, start, start + fraction * 2 * M_PI, true);
    context.setStrokeColor(tint.withAlphaComponent(tint.alpha * foregroundOpacity));
    context.strokePath(arc);
}

OsDeclView RadialProgress::body(OsDeclContext&) const
{
    auto value = *this;
    return OsDeclViewRepresentable("RadialProgress", [] { return RadialProgressView::create(); },
        [value](OsView& view) {
            auto& ring = static_cast<RadialProgressView&>(view);
            ring.progress = value.progress;
            ring.tint = value.tint;
            ring.foregroundOpacity = value.foregroundOpacity;
            ring.backgroundOpacity = value.backgroundOpacity;
            ring.setNeedsDisplay();
        });
}

BuyButtonView::Style::Button BuyButtonView::buttonColors(Style const& style, BuyButtonViewModel::Kind kind, bool enabled)
{
    auto white = OsColor::whiteColor();
    auto orange = hx_foliraOrange();
    switch (kind) {
    case BuyButtonViewModel::Kind::canPreorder:
        if (enabled)
            return style.canPreorderButton.value_or(Style::Button { white, orange });
        return style.canPreorderButtonDisabled.value_or(Style::Button { white.withAlphaComponent(0.75), orange.withAlphaComponent(0.5) });
    case BuyButtonViewModel::Kind::didPreorder:
        return style.didPreorderButton.value_or(Style::Button { white.withAlphaComponent(0.6), orange });
    case BuyButtonViewModel::Kind::regular:
        break;
    }
    return enabled ? style.button : style.buttonDisabled;
}

std::string BuyButtonView::title(BuyButtonViewModel const& model, std::optional<OsDeclSizeClass> horizontalSizeClass)
{
    auto compact = model.compactPrice.value();
    if (horizontalSizeClass == OsDeclSizeClass::Compact && compact)
        return *compact;
    return model.price.value();
}

std::optional<std::string> BuyButtonView::blendMode(Style const& style, BuyButtonViewModel::Kind kind)
{
    return kind == BuyButtonViewModel::Kind::regular ? style.blendMode : std::nullopt;
}

OsDeclView BuyButtonView::body(OsDeclContext& context) const
{
    auto progressViewSize = context.state(OsSize { 0, 0 });
    context.observe(*viewModel);
    auto style = context.environment(BuyButtonStyleKey);
    auto sizeClass = context.environment(OsDeclEnvHorizontalSizeClass);
    bool environmentEnabled = context.environment(OsDeclEnvIsEnabled);
    auto const& model = *viewModel;
    bool effectivelyEnabled = environmentEnabled && model.enabled.value();
    auto viewState = model.viewState.value();
    auto kind = model.kind.value();
    auto colors = buttonColors(style, kind, effectivelyEnabled);
    double cornerRadius = model.buttonCornerRadius.value();

    auto spinnerTint = style.spinner.tint.withAlphaComponent(style.spinner.tint.alpha * style.spinner.foregroundOpacity);
    auto spinner = readViewSize(OsDeclViewRepresentable("BuyButtonSpinner", [] { return BuyButtonSpinnerView::create(); },
                                    [spinnerTint](OsView& view) {
                                        static_cast<BuyButtonSpinnerView&>(view).tint = spinnerTint;
                                        view.setNeedsDisplay();
                                    },
                                    [](OsDeclProposedSize) { return OsSize { 20, 20 }; }),
        [progressViewSize](OsSize size) { progressViewSize.set(size); })
                       .opacity(viewState == BuyButtonViewState::showSpinner ? 1 : 0)
                       .accessibilityElementCombine()
                       .accessibilityHidden(viewState != BuyButtonViewState::showSpinner);

    auto ringSize = progressViewSize.value();
    auto ring = OsDeclMake<RadialProgress>(model.downloadProgress.value(), style.downloadProgress.tint, style.downloadProgress.foregroundOpacity,
        style.downloadProgress.backgroundOpacity)
                    .frame(ringSize.width, ringSize.height)
                    .opacity(viewState == BuyButtonViewState::showProgress ? 1 : 0)
                    .accessibilityElementCombine()
                    .accessibilityHidden(viewState != BuyButtonViewState::showProgress);

    OsDeclViews row;
    if (auto image = model.imageName.value())
        row.push_back(OsDeclImage(*image).font(OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Semibold)));
    row.push_back(OsDeclText(title(model, sizeClass)).font(OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Semibold)));
    auto frameColor = model.frameColor.value().value_or(OsColor::clearColor());
    double frameWidth = model.frameWidth.value();
    auto border = OsDeclRoundedRectangle(cornerRadius, OsColor::clearColor());
    if (frameWidth > 0)
        border = border.border(frameColor, frameWidth).cornerRadius(cornerRadius);
    auto label = OsDeclHStack(row)
                     .frame(OsDeclView::FlexibleFrame { REConstants::sampleButtonMinimumWidth, std::nullopt, std::nullopt,
                         REConstants::sampleButtonMinimumHeight, std::nullopt, std::nullopt, {} })
                     .padding(OsDeclEdgeHorizontal, REConstants::sampleButtonHorizontalPadding)
                     .background(colors.fill)
                     .foregroundColor(colors.label)
                     .cornerRadius(cornerRadius)
                     .clipped()
                     .overlay(border);
    auto handler = eventHandler;
    auto button = OsDeclButton(label,
        [handler] {
            if (auto target = handler.lock())
                target->buyButtonTapped();
        })
                      .disabled(!effectivelyEnabled || viewState != BuyButtonViewState::showButton)
                      .accessibilityLabel(model.rdaxAccessibilityLabel.value())
                      .accessibilityValue(model.rdaxAccessibilityValue.value())
                      .opacity(viewState == BuyButtonViewState::showButton ? 1 : 0);

    auto stack = OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, OsDeclZStack({ spinner, ring, button }));
    if (auto mode = blendMode(style, kind))
        return stack.blendMode(*mode);
    return stack;
}
