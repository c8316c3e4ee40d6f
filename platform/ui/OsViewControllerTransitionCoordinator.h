#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <vector>

class OsViewController;

// Describes a presentation, a dismissal or a size change while it runs. The
// headless screen shows no frames in between: alongside animations of a
// presentation run at once, those of a size change once the views have
// their new size; completions run when the transition ends.
class OsViewControllerTransitionCoordinator : public OsObject {
public:
    using Block = std::function<void(OsViewControllerTransitionCoordinator&)>;

    static std::shared_ptr<OsViewControllerTransitionCoordinator> create(bool animated,
        std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to);

    bool isAnimated() const { return m_animated; }
    bool isInteractive() const { return false; }
    bool isCancelled() const { return false; }
    bool isComplete() const { return m_complete; }
    std::shared_ptr<OsViewController> fromViewController() const { return m_from.lock(); }
    std::shared_ptr<OsViewController> toViewController() const { return m_to.lock(); }

    // A size change of a window: alongside animations wait for
    // performAlongsideAnimations.
    static std::shared_ptr<OsViewControllerTransitionCoordinator> createForSizeTransition(bool animated);

    // Always true: the animation is accepted (and has already run, unless
    // the coordinator holds animations for a size change).
    bool animateAlongsideTransition(Block const& animation, Block completion);

    // Runs the animations held so far (and later ones at once).
    void performAlongsideAnimations();
    // Called by the presenting machinery when the transition has ended.
    void finish();

private:
    OsViewControllerTransitionCoordinator() = default;
    bool m_animated { false };
    bool m_complete { false };
    std::weak_ptr<OsViewController> m_from;
    std::weak_ptr<OsViewController> m_to;
    std::vector<Block> m_completions;
    bool m_holdsAnimations { false };
    std::vector<Block> m_animations;
};
