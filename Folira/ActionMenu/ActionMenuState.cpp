#include "ActionMenuState.h"

#include "ChapterScrubbingState.h"

std::shared_ptr<ChapterScrubbingState> ActionMenuState::chapterScrubbingState() const
{
    if (auto* preparing = std::get_if<PreparingChapterScrubAnimation>(&value))
        return preparing->chapterScrubbingState;
    if (auto* animating = std::get_if<AnimatingToPage>(&value))
        return animating->chapterScrubbingState;
    return nullptr;
}

std::string ActionMenuState::description() const
{
    auto payload = [this] {
        auto state = chapterScrubbingState();
        return state ? state->description() : std::string("<none>");
    };
    switch (value.index()) {
    case 0: return "preparingChapterScrubAnimation: " + payload();
    case 1: return "animatingToPage: " + payload();
    case 2: return "closed";
    case 3: return "open";
    case 4: return "flippingToPage";
    case 5: return "scrubbing";
    default: return "tableOfContents";
    }
}

bool ActionMenuState::operator==(ActionMenuState const& other) const
{
    if (value.index() != other.value.index())
        return false;
    if (!isAnimatingChapterScrub())
        return true;
    auto mine = chapterScrubbingState();
    auto theirs = other.chapterScrubbingState();
    if (!mine || !theirs)
        return mine == theirs;
    return mine == theirs || *mine == *theirs;
}
