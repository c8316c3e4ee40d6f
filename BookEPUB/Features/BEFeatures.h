#pragma once

// The reader engine's feature switches (flags of the product's feature
// domain, with their shipping values).
class BEFeatures {
public:
    static bool vosAudiobookPreviewsInNowPlayingEnabled();
    static bool readingExperienceImprovementsEnabled();
};
