#pragma once

#include <string>

class AudiobookNowPlayingViewModel;

// How much listening is left: the rest of the playing chapter and every
// later chapter at the current speed, as "<duration> left" (hours and
// minutes from a minute up, seconds below), or that the book is finished.
// Short units for visible labels, spelled-out units for spoken ones. Empty
// when no chapter is playing or the duration cannot be written.
std::string audiobookTimeRemainingText(AudiobookNowPlayingViewModel const&, bool shortUnits);
