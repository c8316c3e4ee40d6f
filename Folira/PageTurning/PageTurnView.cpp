#include "PageTurnView.h"

#include "BookReaderEventHandling.h"
#include "ChromeStyle.h"
#include "FrameRateLimit.h"
#include "OsAccessibilitySettings.h"
#include "OsDispatch.h"
#include "OsScreen.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "PageShadow.h"
#include "PageSnapshotLoader.h"
#include "PageTurnLog.h"

#include <cmath>
#include <cstdio>

namespace {

// Holds the still copy of a view and remembers which view (at which size)
// it copies, so that a layout pass with the same view draws no new copy.
class PageSnapshotContainerView : public OsView {
public:
    static std::shared_ptr<PageSnapshotContainerView> create() { return std::shared_ptr<PageSnapshotContainerView>(new PageSnapshotContainerView); }
    void show(std::shared_ptr<OsView> const& source)
    {
        OsSize size = source ? source->frame().size : OsSize {};
        if (m_frozen && m_source.lock() == source && m_sourceSize == size)
            return;
        if (m_frozen)
            m_frozen->removeFromSuperview();
        m_frozen = FrozenSnapshotView::make(source);
        m_source = source;
        m_sourceSize = size;
        addSubview(m_frozen);
    }
    std::string className() const override { return "PageSnapshotContainerView"; }

private:
    PageSnapshotContainerView() : OsView(OsRectZero) { setUserInteractionEnabled(false); }
    std::shared_ptr<FrozenSnapshotView> m_frozen;
    std::weak_ptr<OsView> m_source;
    OsSize m_sourceSize {};
};

OsColor scrimColor(bool isDark) { return isDark ? OsColor::blackColor() : colorWithRGBAHex(0x3C3C43FF); }

} // namespace

OsDeclView PageSnapshotContainer(std::shared_ptr<OsView> contentView)
{
    if (!contentView)
        return OsDeclEmpty();
    OsSize size = contentView->frame().size;
    std::weak_ptr<OsView> weak = contentView;
    return OsDeclViewRepresentable(
        "PageSnapshotContainer",
        [weak] {
            auto view = PageSnapshotContainerView::create();
            view->show(weak.lock());
            return std::static_pointer_cast<OsView>(view);
        },
        [weak](OsView& view) { static_cast<PageSnapshotContainerView&>(view).show(weak.lock()); },
        [size](OsDeclProposedSize) { return size; });
}

bool PageTurnView::snapshotDebug()
{
    static bool const value = OsUserDefaults::standardUserDefaults()->boolForKey("kPageTurnSnapshotDebug");
    return value;
}

PageTurnView::Derived PageTurnView::derive(PageTurnViewModel const& viewModel) const
{
    Derived d;
    auto state = viewModel.state();
    d.isDark = chromeStyle && chromeStyle->colorScheme.value() == OsDeclColorScheme::Dark;
    d.turnProgress = viewModel.turnProgress();
    d.isSlideTurn = !state.isIdle() && viewModel.pageTurnStyle() == PageTurnStyle::slide;
    if (auto const* active = state.active()) {
        d.isBackward = active->turn.direction == LocationMovement::Direction::backward;
        d.destinationSnapshot = active->turn.destinationSnapshot;
    }
    d.isPreparing = state.preparing() != nullptr;
    d.easedProgress = 1 - std::pow(1 - d.turnProgress, 3);
    return d;
}

PageTurnView::ScrimLayout PageTurnView::scrimLayout(PageTurnViewModel const& viewModel) const
{
    auto d = derive(viewModel);
    if (!d.isBackward) {
        auto destination = viewModel.destinationLayout();
        return { scrimMaxOpacity * (1 - d.turnProgress), destination.offset, destination.zOrder + 1 };
    }
    auto origin = viewModel.originLayout();
    return { scrimMaxOpacity * d.turnProgress, origin.offset, origin.zOrder + 1 };
}

OsDeclAnimation PageTurnView::turnAnimation(PageTurnViewModel const& viewModel)
{
    if (viewModel.pageTurnStyle() == PageTurnStyle::none)
        return OsDeclAnimation::easeInOut(PageTurnStyles::noneAnimationDuration);
    auto state = viewModel.state();
    if (auto const* active = state.active(); active && active->turn.velocity != 0)
        return OsDeclAnimation::spring(0.6, 0.9, 0.4);
    return OsDeclAnimation::interpolatingSpring(1, 350, 50, 0);
}

OsDeclAnimation PageTurnView::resetAnimation()
{
    return OsDeclAnimation::spring(0.55, 0.825, 0);
}

void PageTurnView::startAnimatedPhase(std::shared_ptr<PageTurnViewModel> const& viewModel, std::optional<PageTurnViewModel::AnimationState> state,
    bool reduceMotion)
{
    PageTurnLogger().info("animate state change {}", state ? "Optional(" + descriptionOf(*state) + ")" : std::string("nil"));
    if (!state || !viewModel)
        return;
    std::optional<OsDeclAnimation> curve;
    PageTurnViewModel::AnimationState next;
    switch (*state) {
    case PageTurnViewModel::AnimationState::needsTurn:
        curve = turnAnimation(*viewModel);
        next = PageTurnViewModel::AnimationState::performingTurn;
        break;
    case PageTurnViewModel::AnimationState::needsReset:
        curve = resetAnimation();
        next = PageTurnViewModel::AnimationState::performingReset;
        break;
    case PageTurnViewModel::AnimationState::performingTurn:
    case PageTurnViewModel::AnimationState::performingReset:
        return;
    }
    if (reduceMotion) {
        viewModel->setAnimationState(next);
        return;
    }
    OsDeclWithAnimation(curve, [&] { viewModel->setAnimationState(next); });
}

OsDeclView PageTurnView::snapshotLayer(PageTurnControllerState::View const& snapshot) const
{
    OsColor background = chromeStyle ? chromeStyle->pageBackgroundColor.value() : OsColor::whiteColor();
    OsDeclView::FlexibleFrame fill;
    fill.maxWidth = INFINITY;
    fill.maxHeight = INFINITY;
    auto page = OsDeclRectangle(background).frame(fill).ignoresSafeArea().cornerRadius(cornerRadius);
    OsDeclView picture;
    if (snapshot) {
        auto size = snapshot->frame().size;
        picture = PageSnapshotContainer(snapshot).frame(size.width, size.height).fixedSize().padding(OsDeclEdgeBottom, contentInsets.bottom);
    } else {
        // Nothing to show yet: a sheet of the page's colour.
        picture = OsDeclRectangle(background).frame(geometry.size.width, geometry.size.height).fixedSize();
    }
    return OsDeclZStack({ page, picture }, OsDeclAlignment::bottom());
}

OsDeclView PageTurnView::originPageLayer(PageTurnControllerState::View const& view, double x, Derived const& d) const
{
    OsColor lightening = chromeStyle && chromeStyle->colorScheme.value() == OsDeclColorScheme::Light ? colorWithRGBAHex(0x3C3C43FF)
                                                                                                   : colorWithRGBAHex(0xEBEBF5FF);
    DarkModeBorderRectangle border;
    border.isDark = d.isDark;
    border.turnProgress = d.turnProgress;
    border.enabled = true;
    border.darkBorderMaxOpacity = 0.2;
    auto layer = snapshotLayer(view).overlay(OsDeclMake<DarkModeBorderRectangle>(border));
    layer = withPageShadow(layer, chromeStyle, d.turnProgress, x < 0 ? shadowLength : -shadowLength);
    auto overlay = OsDeclRectangle(lightening).cornerRadius(cornerRadius).allowsHitTesting(false).opacity(lighteningOpacity(d.isDark, d.easedProgress));
    return layer.overlay(overlay).offset(x, 0);
}

OsDeclView PageTurnView::body(OsDeclContext& context) const
{
    auto viewModel = context.environmentObject<PageTurnViewModel>();
    context.observe(*viewModel);
    if (chromeStyle)
        context.observe(*chromeStyle);
    // Carried for the views below; the drawing does not depend on them.
    (void)context.environment(FrameRateLimit);
    (void)context.environment(OsDeclEnvHorizontalSizeClass);
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion) || OsAccessibilitySettings::isReduceMotionEnabled();

    auto state = viewModel->state();
    auto d = derive(*viewModel);
    auto destination = viewModel->destinationLayout();
    auto origin = viewModel->originLayout();
    OsColor background = chromeStyle ? chromeStyle->pageBackgroundColor.value() : OsColor::whiteColor();

    auto border = [&](bool enabled) {
        DarkModeBorderRectangle b;
        b.isDark = d.isDark;
        b.turnProgress = d.turnProgress;
        b.enabled = enabled;
        b.darkBorderMaxOpacity = 0.2;
        return OsDeclMake<DarkModeBorderRectangle>(b);
    };

    OsDeclViews layers;
    layers.push_back(OsDeclRectangle(background));

    auto live = withPageShadow(content.overlay(border(d.isSlideTurn)), chromeStyle, d.turnProgress, destination.shadowEdge)
                    .offset(destination.offset, 0)
                    .opacity(d.isPreparing || d.destinationSnapshot ? 0 : destination.opacity)
                    .zIndex(destination.zOrder);
    layers.push_back(live.id("live"));

    if (d.destinationSnapshot) {
        auto snapshot = withPageShadow(snapshotLayer(d.destinationSnapshot).overlay(border(d.isSlideTurn)), chromeStyle, d.turnProgress,
            destination.shadowEdge)
                            .offset(destination.offset, 0)
                            .allowsHitTesting(false)
                            .zIndex(destination.zOrder);
        layers.push_back(snapshot.id("destination"));
    }

    if (d.isSlideTurn) {
        auto scrim = scrimLayout(*viewModel);
        layers.push_back(OsDeclRectangle(scrimColor(d.isDark)).cornerRadius(cornerRadius).allowsHitTesting(false).opacity(scrim.opacity).offset(scrim.offset, 0).zIndex(scrim.zIndex).id("scrim"));
    }

    if (auto const* preparing = state.preparing()) {
        // A new snapshot object is a new layer, and lets the controller go
        // on once it is on screen; the same one again does nothing more.
        char identity[32];
        std::snprintf(identity, sizeof identity, "origin-%p", static_cast<void const*>(preparing->originSnapshot.get()));
        auto completion = preparing->completion;
        auto layer = originPageLayer(preparing->originSnapshot, 0, d).id(identity).onAppear([completion] {
            if (!completion)
                return;
            OsDispatchQueue::main()->async([completion] { completion(); });
        });
        layers.push_back(layer.zIndex(5));
        if (snapshotDebug()) {
            auto screen = OsScreen::mainScreen()->bounds().size;
            layers.push_back(OsDeclRectangle(colorWithRGBAHex(0x5FFFB0FF)).frame(screen.width, screen.height / 2).zIndex(6));
        }
    } else if (state.active()) {
        layers.push_back(originPageLayer(origin.originView, origin.offset, d).ignoresSafeArea().allowsHitTesting(false).zIndex(origin.zOrder).id("origin"));
    }

    if (snapshotDebug()) {
        std::string text = "State: " + (state.active() ? state.description() : std::string(state.preparing() ? "preparing" : "idle"));
        layers.push_back(OsDeclVStack({ OsDeclSpacer().frame(std::nullopt, 86), OsDeclText(text).foregroundColor(d.isDark ? OsColor::whiteColor() : OsColor::blackColor()),
                             OsDeclSpacer() })
                             .zIndex(6));
    }

    std::weak_ptr<BookReaderEventHandling> handler = eventHandler;
    std::weak_ptr<PageTurnViewModel> weakModel = viewModel;
    uint32_t reason = pageTurnAnimationReason;
    std::optional<PageTurnViewModel::AnimationState> animationState;
    if (auto const* active = state.active())
        animationState = active->animationState;
    return OsDeclZStack(std::move(layers), OsDeclAlignment::center())
        // At rest the page's own taps are left alone; during a turn a tap
        // turns again.
        .onTapGestureAt(
            [handler, weakModel](OsPoint location) {
                auto model = weakModel.lock();
                if (!model || model->state().isIdle())
                    return;
                if (auto strong = handler.lock())
                    strong->handleTap(location);
            },
            !state.isIdle())
        .transaction([reason](OsDeclAnimation& transaction) {
            transaction.preferredFrameInterval = preferredFrameInterval;
            transaction.animationReason = reason;
        })
        .onChange<std::optional<PageTurnViewModel::AnimationState>>(animationState,
            [weakModel, reduceMotion](auto const&, std::optional<PageTurnViewModel::AnimationState> const& next) {
                startAnimatedPhase(weakModel.lock(), next, reduceMotion);
            });
}
