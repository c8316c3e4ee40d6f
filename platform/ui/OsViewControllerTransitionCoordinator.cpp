#include "OsViewControllerTransitionCoordinator.h"

#include "OsViewController.h"

std::shared_ptr<OsViewControllerTransitionCoordinator> OsViewControllerTransitionCoordinator::create(bool animated,
    std::shared_ptr<OsViewController> const& from, std::shared_ptr<OsViewController> const& to)
{
    std::shared_ptr<OsViewControllerTransitionCoordinator> coordinator(new OsViewControllerTransitionCoordinator);
    coordinator->m_animated = animated;
    coordinator->m_from = from;
    coordinator->m_to = to;
    return coordinator;
}

bool OsViewControllerTransitionCoordinator::animateAlongsideTransition(Block const& animation, Block completion)
{
    if (animation)
        animation(*this);
    if (completion) {
        if (m_complete)
            completion(*this);
        else
            m_completions.push_back(std::move(completion));
    }
    return true;
}

void OsViewControllerTransitionCoordinator::finish()
{
    if (m_complete)
        return;
    m_complete = true;
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion(*this);
}
