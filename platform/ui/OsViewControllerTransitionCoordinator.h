#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <vector>

class OsViewController;

// Describes a presentation or dismissal while it runs. The headless screen
// shows no frames in between: alongside animations run at once, their
// completions when the transition ends.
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

    // Always true: the animation is accepted (and has already run).
    bool animateAlongsideTransition(Block const& animation, Block completion);

    // Called by the presenting machinery when the transition has ended.
    void finish();

private:
    OsViewControllerTransitionCoordinator() = default;
    bool m_animated { false };
    bool m_complete { false };
    std::weak_ptr<OsViewController> m_from;
    std::weak_ptr<OsViewController> m_to;
    std::vector<Block> m_completions;
};
