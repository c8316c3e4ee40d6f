#include "PageFlippingView.h"

#include "BookMovementState.h"
#include "ChromeStyle.h"
#include "CurrentPageView.h"
#include "OsAccessibilitySettings.h"
#include "OsDeclGraph.h"
#include "OsDispatch.h"
#include "PageFramedAndBordered.h"
#include "REActionMenuState.h"

namespace {

// The movement the action-menu state records (idle while it records none).
template<class State> BookMovementState recordedMovement(State const& state)
{
    if constexpr (requires { state.movementState().value(); })
        return state.movementState().value();
    else if constexpr (requires { state.movement.value(); })
        return state.movement.value();
    else
        return {};
}

} // namespace

bool PageFlippingView::isForward(BookMovementState const& movement)
{
    return std::visit(
        [](auto const& m) {
            if constexpr (requires { m.endPage; })
                return !(m.endPage < m.startPage);
            else
                return true;
        },
        movement.value);
}

OsDeclView PageFlippingView::body(OsDeclContext& context) const
{
    auto startedState = context.state<bool>(started);
    bool forward = true;
    if (actionMenuState) {
        context.observe(*actionMenuState);
        forward = isForward(recordedMovement(*actionMenuState));
    }
    OsColor page = OsColor::whiteColor();
    if (chromeStyle) {
        context.observe(*chromeStyle);
        page = chromeStyle->pageBackgroundColor.value();
    }
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion) || OsAccessibilitySettings::isReduceMotionEnabled();
    bool isStarted = startedState.value();
    if (!isStarted) {
        // Once the first picture is up the page slides away; a flag already
        // set posts nothing more.
        auto alive = context.element().lifetime();
        OsDeclBinding<bool> flag = startedState.binding();
        OsDispatchQueue::main()->async([alive, flag, reduceMotion] {
            if (alive.expired() || flag.value())
                return;
            if (reduceMotion)
                flag.set(true);
            else
                OsDeclWithAnimation(flipAnimation(), [&] { flag.set(true); });
        });
    }
    auto style = chromeStyle;
    auto dataSourceRef = dataSource;
    return OsDeclGeometryReader([isStarted, forward, page, style, dataSourceRef](OsDeclGeometryProxy const& geometry) {
        OsFloat W = geometry.size.width, H = geometry.size.height;
        auto blank = pageFramedAndBordered(OsDeclRectangle(page).frame(W, H), style, 3).offset(blankPageShift(isStarted, forward), 0);
        auto current = std::make_shared<CurrentPageView>();
        current->dataSource = dataSourceRef;
        auto shown = pageFramedAndBordered(OsDeclView(current).foregroundColor(OsColor::redColor()), style, 3)
                         .offset(currentPageShift(isStarted, forward, W), 0);
        return OsDeclZStack({ blank.id("blank"), shown.id("current") }, OsDeclAlignment::center());
    });
}
