#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class ContentLoading;

// How many documents stay loaded around the visible ones, and where the
// current document sits among the visible ones.
struct PreloadConfiguration {
    enum class PreloadStrategy { conservative, standard, aggressive };
    enum class CurrentContentLocation { center, leading };

    PreloadConfiguration(PreloadStrategy, CurrentContentLocation);

    int64_t previousContentToLoad { 1 };
    int64_t nextContentToLoad { 1 };
    int64_t visibleContentCount { 1 };
    PreloadStrategy preloadStrategy;
    CurrentContentLocation currentContentLocation;

    int64_t totalControllerCount() const { return previousContentToLoad + visibleContentCount + nextContentToLoad; }

    // Loaders without a document last. Centre: by distance from the current
    // ordinal, the larger ordinal first on a tie. Leading: the ordinals from
    // the current one up to (not including) current + visibleContentCount
    // first, ascending, then the rest as for centre.
    std::vector<std::shared_ptr<ContentLoading>> sorted(std::vector<std::shared_ptr<ContentLoading>> loaders,
        int64_t currentDocumentOrdinal) const;
};
