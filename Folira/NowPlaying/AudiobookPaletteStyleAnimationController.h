#pragma once

#include "OsGeometry.h"
#include "OsViewControllerTransitioning.h"

#include <functional>
#include <memory>
#include <vector>

class PalettePresentationInteraction;

// The audiobook player's palette-style present and dismiss animation: the
// player grows out of (or shrinks back into) the docked palette from its
// source frame. Completion blocks run once the transition ends, told
// whether it completed.
class AudiobookPaletteStyleAnimationController : public OsViewControllerAnimatedTransitioning {
public:
    ~AudiobookPaletteStyleAnimationController() override = default;

    std::weak_ptr<PalettePresentationInteraction> interaction;
    bool isReversed { false };
    OsRect sourceFrame {};
    std::vector<std::function<void(bool completed)>> completionBlocks;

    double transitionDuration(std::shared_ptr<OsViewControllerContextTransitioning> const&) const override { return 0.35; }
    // Places the presented view in the container (or takes it away) and
    // completes the transition.
    void animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const&) override;
    // Ends the transition: every completion block runs once.
    void finish(bool completed);
    virtual bool isPad() const = 0;

protected:
    AudiobookPaletteStyleAnimationController() = default;
};

// From below the screen (tablets, and a finished book's dismissal).
class AudiobookPaletteStyleAnimationControllerPad final : public AudiobookPaletteStyleAnimationController {
public:
    static std::shared_ptr<AudiobookPaletteStyleAnimationControllerPad> create(std::weak_ptr<PalettePresentationInteraction> interaction)
    {
        auto controller = std::shared_ptr<AudiobookPaletteStyleAnimationControllerPad>(new AudiobookPaletteStyleAnimationControllerPad);
        controller->interaction = std::move(interaction);
        return controller;
    }
    bool isPad() const override { return true; }

private:
    AudiobookPaletteStyleAnimationControllerPad() = default;
};

// Out of the palette's own frame (phones).
class AudiobookPaletteStyleAnimationControllerPhone final : public AudiobookPaletteStyleAnimationController {
public:
    static std::shared_ptr<AudiobookPaletteStyleAnimationControllerPhone> create(std::weak_ptr<PalettePresentationInteraction> interaction)
    {
        auto controller = std::shared_ptr<AudiobookPaletteStyleAnimationControllerPhone>(new AudiobookPaletteStyleAnimationControllerPhone);
        controller->interaction = std::move(interaction);
        return controller;
    }
    bool isPad() const override { return false; }

private:
    AudiobookPaletteStyleAnimationControllerPhone() = default;
};
