#pragma once

// The reader engine's feature switches: flags of the "Folira" domain, read
// from the feature-flag service at each call (never cached).
class BEFeatures {
public:
    // The reader engine for reflowable EPUB books instead of the plug-in reader.
    static bool readingExperienceImprovementsEnabled();
    // The newer audiobook now-playing module.
    static bool vosNowPlayingVIPEREnabled();
    // Store audiobook previews in the now-playing screen.
    static bool vosAudiobookPreviewsInNowPlayingEnabled();
};
