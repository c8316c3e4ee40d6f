#include "PageCurlViewModel.h"

#include "OsView.h"
#include "PageTurnControllerState.h"

std::string descriptionOf(PageAnimationState state)
{
    switch (state) {
    case PageAnimationState::idle:
        return "idle";
    case PageAnimationState::preparing:
        return "preparing";
    case PageAnimationState::turning:
        return "turning";
    }
    return "idle";
}

std::string PageCurlViewModel::description() const
{
    std::string where = location ? "Optional(" + location->description() + ")" : std::string("-");
    std::string view = "noContent";
    if (auto real = realView.lock()) {
        auto size = real->frame().size;
        view = "Real view (" + PageTurnDecimalText(size.width) + ", " + PageTurnDecimalText(size.height) + ")";
    }
    return "[" + where + ": " + view + " " + descriptionOf(animationState) + ". live? " + (live ? "true" : "false") + "]";
}
