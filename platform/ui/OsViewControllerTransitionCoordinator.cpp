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

std::shared_ptr<OsViewControllerTransitionCoordinator> OsViewControllerTransitionCoordinator::createForSizeTransition(bool animated)
{
    auto coordinator = create(animated, nullptr, nullptr);
    coordinator->m_holdsAnimations = true;
    return coordinator;
}

void OsViewControllerTransitionCoordinator::performAlongsideAnimations()
{
    m_holdsAnimations = false;
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& animation : animations)
        animation(*this);
}

bool OsViewControllerTransitionCoordinator::animateAlongsideTransition(Block const& animation, Block completion)
{
    if (animation && m_holdsAnimations)
        m_animations.push_back(animation);
    else if (animation)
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
    performAlongsideAnimations();
    m_complete = true;
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion(*this);
}
