#pragma once

#include <cstdint>
#include <optional>

// What the open pipeline knows when it decides how a requested book is shown
// in its scene: where the book is already shown, what is on top, and the
// request's flags.
struct RDOpenPipelineFacts {
    // A presenter of any scene already shows the book, and whether it is the
    // top presenter of the request's scene.
    bool hasCurrentPresenter { false };
    bool currentPresenterIsTop { false };
    // Presenters of the request's scene, bottom first.
    int64_t scenePresenterCount { 0 };
    bool topPresenterIsAudiobook { false };
    bool bookIsAudiobook { false };
    // The mini player's presenter of this book, and whether it shows this book.
    bool hasMinifiedPresenter { false };
    bool sameAsMinifiedPresenter { false };
    // The mini player lets this book open over the top presenter.
    bool canOpenOverTop { false };
    bool hasLocation { false };
    // The library asset.
    bool assetCanOpen { true };
    bool assetIsCloud { false };
    bool assetIsDownloading { false };
    // The scene's book presenter asks for the large cover.
    bool scenePresenterWantsLargeCover { false };
    // Request flags.
    bool closeAndReopen { false };
    bool forceExistingToClose { true };
    bool forceLargeCover { false };
    bool useLargeCoverIfNeeded { false };
    bool forceBeforeWelcome { false };
    bool skipExistingPresenterCheck { false };
};

enum class RDOpenPipelinePath {
    NothingToDo,
    // The book is already shown: move to its presenter.
    ReuseCurrentPresenter,
    LargeCover,
    Default,
};

struct RDOpenPipelineDecision {
    RDOpenPipelinePath path { RDOpenPipelinePath::Default };
    // Index (bottom first) of the presenter that sits under an audiobook and
    // that a large-cover open replaces.
    std::optional<int64_t> presenterUnderAudiobook;
    bool useLargeCover { false };
    bool operator==(RDOpenPipelineDecision const&) const = default;
};

// The decision of the open pipeline, before anything is closed or presented.
RDOpenPipelineDecision RDDecideOpenPipeline(RDOpenPipelineFacts const&);
