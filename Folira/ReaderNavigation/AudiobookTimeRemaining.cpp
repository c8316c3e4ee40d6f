#include "AudiobookTimeRemaining.h"

#include "AudiobookNowPlayingViewModel.h"
#include "NavigationText.h"
#include "OsDurationFormatter.h"

#include <cmath>

namespace {
OsDurationFormatter const& formatter(bool hours, bool shortUnits)
{
    auto make = [](bool hours, bool shortUnits) {
        auto* made = new OsDurationFormatter;
        made->allowedUnits = hours ? (OsDurationFormatter::Hours | OsDurationFormatter::Minutes) : OsDurationFormatter::Seconds;
        made->unitsStyle = shortUnits ? OsDurationFormatter::UnitsStyle::Short : OsDurationFormatter::UnitsStyle::Full;
        made->maximumUnitCount = 2;
        made->middleOfSentence = true;
        return made;
    };
    static OsDurationFormatter const* longHours = make(true, false);
    static OsDurationFormatter const* longSeconds = make(false, false);
    static OsDurationFormatter const* shortHours = make(true, true);
    static OsDurationFormatter const* shortSeconds = make(false, true);
    return *(hours ? (shortUnits ? shortHours : longHours) : (shortUnits ? shortSeconds : longSeconds));
}
}

std::string audiobookTimeRemainingText(AudiobookNowPlayingViewModel const& model, bool shortUnits)
{
    auto chapters = model.chapters.value();
    int64_t index = model.currentChapterIndex.value();
    // No chapter playing (the index past the end, or before the start).
    if (index < 0 || index >= int64_t(chapters.size()))
        return {};
    double remaining = chapters[size_t(index)].duration - model.playedInterval.value();
    for (size_t later = size_t(index) + 1; later < chapters.size(); ++later)
        remaining += chapters[later].duration;
    double rate = model.playbackRate.value().value;
    double time = rate > 0 ? remaining / rate : remaining;
    if (!(time >= 0))
        time = 0;
    if (time <= 0)
        return navigationLocalized("You\\U2019ve finished this audiobook");
    auto text = formatter(time >= 60, shortUnits).stringFromTimeInterval(time);
    if (!text)
        return {};
    return navigationFormat(navigationLocalized("%@ left"), { *text });
}
