#include "OsViewPropertyAnimator.h"

#include "OsClock.h"
#include "OsRunLoop.h"
#include "OsView.h"

std::shared_ptr<OsViewPropertyAnimator> OsViewPropertyAnimator::create(double duration, OsTimingParameters timing, std::function<void()> animations)
{
    auto animator = std::shared_ptr<OsViewPropertyAnimator>(new OsViewPropertyAnimator);
    animator->m_duration = std::max(0.0, duration);
    animator->m_timing = std::move(timing);
    if (animations)
        animator->m_animations.push_back(std::move(animations));
    return animator;
}

std::shared_ptr<OsViewPropertyAnimator> OsViewPropertyAnimator::create(double duration, OsViewAnimationCurve curve, std::function<void()> animations)
{
    return create(duration, OsCubicTimingParameters::forCurve(curve), std::move(animations));
}

std::shared_ptr<OsViewPropertyAnimator> OsViewPropertyAnimator::create(double duration, double dampingRatio, std::function<void()> animations)
{
    return create(duration, OsSpringTimingParameters::withDampingRatio(dampingRatio, std::max(duration, 0.01)), std::move(animations));
}

std::shared_ptr<OsViewPropertyAnimator> OsViewPropertyAnimator::runningPropertyAnimatorWithDuration(double duration, double delay, uint64_t options,
    std::function<void()> animations, std::function<void(OsViewAnimatingPosition)> completion)
{
    OsViewAnimationCurve curve = OsViewAnimationCurve((options >> 16) & 0xF);
    auto animator = create(duration, curve, std::move(animations));
    if (completion)
        animator->addCompletion(std::move(completion));
    animator->startAnimationAfterDelay(delay);
    return animator;
}

OsViewPropertyAnimator::~OsViewPropertyAnimator()
{
    if (m_group)
        OsViewAnimator::setGroupEndHandler(m_group, nullptr);
}

void OsViewPropertyAnimator::addAnimations(std::function<void()> animations)
{
    if (!animations)
        return;
    if (m_state == OsViewAnimatingState::Active && m_group)
        OsViewAnimator::runInGroup(m_group, animations);
    else
        m_animations.push_back(std::move(animations));
}

void OsViewPropertyAnimator::addCompletion(std::function<void(OsViewAnimatingPosition)> completion)
{
    if (completion)
        m_completions.push_back(std::move(completion));
}

bool OsViewPropertyAnimator::isRunning() const
{
    return m_group && OsViewAnimator::isGroupRunning(m_group);
}

bool OsViewPropertyAnimator::isReversed() const
{
    return m_reversed;
}

void OsViewPropertyAnimator::setReversed(bool reversed)
{
    m_reversed = reversed;
    if (m_group)
        OsViewAnimator::setGroupReversed(m_group, reversed);
}

double OsViewPropertyAnimator::fractionComplete() const
{
    return m_group ? OsViewAnimator::groupFraction(m_group) : m_fraction;
}

void OsViewPropertyAnimator::setFractionComplete(double fraction)
{
    if (isRunning())
        return;
    m_fraction = std::clamp(fraction, 0.0, 1.0);
    activate();
    if (m_group) {
        OsViewAnimator::pauseGroup(m_group);
        OsViewAnimator::setGroupFraction(m_group, m_fraction);
    }
}

void OsViewPropertyAnimator::setPausesOnCompletion(bool value)
{
    m_pausesOnCompletion = value;
    if (m_group)
        OsViewAnimator::setGroupPausesOnCompletion(m_group, value);
}

void OsViewPropertyAnimator::activate()
{
    if (m_state != OsViewAnimatingState::Inactive)
        return;
    m_state = OsViewAnimatingState::Active;
    m_group = OsViewAnimator::makeGroup(m_timing, m_duration);
    OsViewAnimator::setGroupPausesOnCompletion(m_group, m_pausesOnCompletion);
    std::weak_ptr<OsViewPropertyAnimator> weak = sharedAs<OsViewPropertyAnimator>();
    OsViewAnimator::setGroupEndHandler(m_group, [weak](OsViewAnimatingPosition position, bool) {
        if (auto self = weak.lock())
            self->ended(position);
    });
    auto animations = std::move(m_animations);
    m_animations.clear();
    for (auto& block : animations)
        OsViewAnimator::runInGroup(m_group, block);
    if (m_reversed)
        OsViewAnimator::setGroupReversed(m_group, true);
}

void OsViewPropertyAnimator::startAnimation()
{
    startAnimationAfterDelay(0);
}

void OsViewPropertyAnimator::startAnimationAfterDelay(double delay)
{
    if (m_state == OsViewAnimatingState::Stopped)
        return;
    activate();
    if (!m_group)
        return;
    OsViewAnimator::startGroup(m_group, delay);
}

void OsViewPropertyAnimator::pauseAnimation()
{
    if (m_state == OsViewAnimatingState::Stopped)
        return;
    activate();
    if (m_group)
        OsViewAnimator::pauseGroup(m_group);
}

void OsViewPropertyAnimator::stopAnimation(bool withoutFinishing)
{
    if (m_state != OsViewAnimatingState::Active || !m_group)
        return;
    m_fraction = OsViewAnimator::groupFraction(m_group);
    auto group = std::move(m_group);
    OsViewAnimator::stopGroup(group);
    m_state = withoutFinishing ? OsViewAnimatingState::Inactive : OsViewAnimatingState::Stopped;
}

void OsViewPropertyAnimator::finishAnimationAtPosition(OsViewAnimatingPosition position)
{
    if (m_state == OsViewAnimatingState::Stopped) {
        ended(position);
        return;
    }
    if (m_state == OsViewAnimatingState::Active && m_group)
        OsViewAnimator::finishGroup(m_group, position);
}

void OsViewPropertyAnimator::continueAnimationWithTimingParameters(std::optional<OsTimingParameters> timing, double durationFactor)
{
    if (m_state != OsViewAnimatingState::Active || !m_group)
        return;
    if (timing)
        m_timing = *timing;
    double fraction = OsViewAnimator::groupFraction(m_group);
    double remainingShare = m_reversed ? fraction : 1 - fraction;
    double factor = durationFactor > 0 ? durationFactor : remainingShare;
    OsViewAnimator::setGroupTiming(m_group, m_timing, m_duration * (remainingShare > 0 ? factor / remainingShare : 1));
    OsViewAnimator::startGroup(m_group, 0);
}

void OsViewPropertyAnimator::ended(OsViewAnimatingPosition position)
{
    auto keepAlive = sharedAs<OsViewPropertyAnimator>();
    m_state = OsViewAnimatingState::Inactive;
    m_group.reset();
    m_fraction = position == OsViewAnimatingPosition::Start ? 0 : 1;
    auto completions = std::move(m_completions);
    m_completions.clear();
    for (auto& completion : completions)
        completion(position);
}

std::shared_ptr<OsDisplayLink> OsDisplayLink::create(std::function<void(OsDisplayLink&)> target)
{
    auto link = std::shared_ptr<OsDisplayLink>(new OsDisplayLink);
    link->m_target = std::move(target);
    return link;
}

OsDisplayLink::~OsDisplayLink()
{
    if (m_timer)
        m_timer->invalidate();
}

void OsDisplayLink::addToRunLoop()
{
    m_added = true;
    schedule();
}

void OsDisplayLink::invalidate()
{
    m_added = false;
    m_target = nullptr;
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void OsDisplayLink::setPaused(bool paused)
{
    m_paused = paused;
    schedule();
}

void OsDisplayLink::setPreferredFramesPerSecond(int64_t fps)
{
    m_fps = fps > 0 ? std::min<int64_t>(fps, 120) : 60;
    schedule();
}

void OsDisplayLink::schedule()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    if (!m_added || m_paused || !m_target)
        return;
    std::weak_ptr<OsDisplayLink> weak = sharedAs<OsDisplayLink>();
    m_timer = OsTimer::scheduledTimer(OsSeconds(duration()), true, [weak](OsTimer&) {
        auto self = weak.lock();
        if (!self || !self->m_target)
            return;
        self->m_timestamp = OsToSeconds(OsClock::now().time_since_epoch());
        auto target = self->m_target;
        target(*self);
    });
}
