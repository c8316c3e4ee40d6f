#include "OrientationLockHintButtonView.h"

#include "ChromeAnimations.h"
#include "ChromeMaterial.h"
#include "ChromeStyle.h"
#include "OrientationLockHintViewModel.h"
#include "REConstants.h"
#include "TapActionView.h"

#include <numbers>

OsDeclView OrientationLockHintButtonView::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    auto viewModel = context.environmentObject<OrientationLockHintViewModel>();
    context.observe(*style);
    context.observe(*viewModel);

    bool locked = viewModel->isOrientationLocked.value();
    OsFloat side = style->floatingButtonHeight();
    // The rotation-lock glyph: a padlock drawn as a template.
    auto glyph = OsDeclMake<SymbolImageView>(std::string("lock"), OsDeclFont::system(side * 0.6, OsDeclFontWeight::Semibold))
                     .foregroundColor(style->orientationLockHintForegroundColor(locked))
                     .frame(side, side);
    OsDeclView disc = locked ? glyph.background(OsDeclColor(style->orientationLockHintBackgroundColor())) : chromeMaterial(glyph);
    disc = disc.cornerRadius(side / 2)
               .padding(style->floatingButtonTapMargin(REConstants::menuButtonTapTargetSize))
               .rotationEffect(viewModel->hintRotationDegrees.value() * std::numbers::pi / 180.0)
               .accessibilityHidden(true);

    TapActionView zone;
    zone.fixedWidth = REConstants::tapTargetSize;
    zone.listener = viewModel->tapActionViewListener.lock();
    std::weak_ptr<OrientationLockHintViewModel> weakModel = viewModel;
    zone.action = [weakModel] {
        if (auto model = weakModel.lock())
            model->toggleOrientationLock();
    };
    auto stack = OsDeclZStack({ disc, OsDeclView(std::make_shared<TapActionView const>(std::move(zone))).layoutPriority(-1) });
    // The inner animation (a delayed spring) drives the stack's own changes;
    // the outer quick curve wraps it.
    auto inner = stack.animation(interpolatingSpring(1, 325, 50, 0).delayed(0.2), viewModel->hintRotationDegrees.value());
    auto outer = inner.animation(timingCurve(0.33, 0, 0.67, 1, 0.12), viewModel->isHintShown.value());
    return outer.opacity(viewModel->isHintShown.value() ? 1 : 0);
}
