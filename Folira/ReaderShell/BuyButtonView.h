#pragma once

#include "BuyButtonStyle.h"
#include "BuyButtonViewModel.h"
#include "OsDeclView.h"
#include "OsView.h"

#include <memory>

class BuyButtonEventHandlerType;

// The platform's indeterminate activity indicator at its medium size.
class BuyButtonSpinnerView : public OsView {
public:
    static std::shared_ptr<BuyButtonSpinnerView> create() { return std::shared_ptr<BuyButtonSpinnerView>(new BuyButtonSpinnerView); }
    OsColor tint { OsColor::whiteColor() };
    OsSize intrinsicContentSize() const override { return { 20, 20 }; }
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;

private:
    BuyButtonSpinnerView() : OsView(OsRect {}) { }
};

// A circular download ring: a faint full track and an arc from twelve
// o'clock, clockwise, for the fraction shown.
struct RadialProgress : OsDeclComponentOf<RadialProgress> {
    double progress { 0 };
    OsColor tint;
    double foregroundOpacity { 1 };
    double backgroundOpacity { 0.2 };
    static constexpr double lineWidth = 3;

    RadialProgress(double progress, OsColor tint, double foregroundOpacity, double backgroundOpacity)
        : progress(progress), tint(tint), foregroundOpacity(foregroundOpacity), backgroundOpacity(backgroundOpacity) { }
    bool operator==(RadialProgress const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
    // The arc's share of the circle: the progress clamped to 0...1.
    static double clampedProgress(double progress);
};

// The platform view the ring draws with.
class RadialProgressView : public OsView {
public:
    static std::shared_ptr<RadialProgressView> create() { return std::shared_ptr<RadialProgressView>(new RadialProgressView); }
    double progress { 0 };
    OsColor tint;
    double foregroundOpacity { 1 };
    double backgroundOpacity { 0.2 };
    void drawRect(OsGraphicsContext&, OsRect const& bounds) override;

private:
    RadialProgressView() : OsView(OsRect {}) { }
};

// The buy button: a spinner, a download ring and the titled button stacked
// in one place, one of them visible as the view model says; colours come
// from the environment's buy-button style.
struct BuyButtonView : OsDeclComponentOf<BuyButtonView> {
    using Style = BuyButtonViewStyle;

    std::shared_ptr<BuyButtonViewModel> viewModel;
    std::weak_ptr<BuyButtonEventHandlerType> eventHandler;

    BuyButtonView(std::shared_ptr<BuyButtonViewModel> model, std::weak_ptr<BuyButtonEventHandlerType> handler)
        : viewModel(std::move(model)), eventHandler(std::move(handler)) { }
    bool operator==(BuyButtonView const& other) const
    {
        return viewModel == other.viewModel && !eventHandler.owner_before(other.eventHandler) && !other.eventHandler.owner_before(eventHandler);
    }
    OsDeclView body(OsDeclContext&) const override;

    // The label and fill colours of the button for a kind and enabled state.
    static Style::Button buttonColors(Style const&, BuyButtonViewModel::Kind, bool effectivelyEnabled);
    static std::string title(BuyButtonViewModel const&, std::optional<OsDeclSizeClass> horizontalSizeClass);
    // The blend mode drawn with; none for the pre-order kinds.
    static std::optional<std::string> blendMode(Style const&, BuyButtonViewModel::Kind);
};
