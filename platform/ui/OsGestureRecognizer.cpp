#include "OsGestureRecognizer.h"

#include "OsRunLoop.h"
#include "OsView.h"
#include "OsWindow.h"

#include <algorithm>

namespace OsGestureRecognizerDetail {
// Recognisers holding a recognition back until others fail.
static std::vector<std::weak_ptr<OsGestureRecognizer>>& waiting()
{
    static std::vector<std::weak_ptr<OsGestureRecognizer>> list;
    return list;
}
// Recognisers in the middle of a gesture (with touches, or recognised and
// not yet reset), so that later ones can see who is already active.
static std::vector<std::weak_ptr<OsGestureRecognizer>>& inFlight()
{
    static std::vector<std::weak_ptr<OsGestureRecognizer>> list;
    return list;
}
static int& deliveryDepth()
{
    static int depth = 0;
    return depth;
}
static std::vector<std::shared_ptr<OsGestureRecognizer>> live(std::vector<std::weak_ptr<OsGestureRecognizer>>& list)
{
    std::erase_if(list, [](auto const& weak) { return weak.expired(); });
    std::vector<std::shared_ptr<OsGestureRecognizer>> out;
    for (auto& weak : list)
        out.push_back(weak.lock());
    return out;
}
static void remember(std::vector<std::weak_ptr<OsGestureRecognizer>>& list, OsGestureRecognizer& recognizer)
{
    auto self = recognizer.sharedAs<OsGestureRecognizer>();
    for (auto& weak : list)
        if (weak.lock() == self)
            return;
    list.push_back(self);
}
static void forget(std::vector<std::weak_ptr<OsGestureRecognizer>>& list, OsGestureRecognizer const& recognizer)
{
    std::erase_if(list, [&](auto const& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == &recognizer;
    });
}
static bool isActive(OsGestureRecognizerState state)
{
    return state == OsGestureRecognizerState::Began || state == OsGestureRecognizerState::Changed;
}
static bool hasRecognized(OsGestureRecognizerState state)
{
    return isActive(state) || state == OsGestureRecognizerState::Ended;
}
} // namespace OsGestureRecognizerDetail

using namespace OsGestureRecognizerDetail;

std::shared_ptr<OsGestureRecognizer> OsGestureRecognizer::create(Action action)
{
    auto recognizer = std::shared_ptr<OsGestureRecognizer>(new OsGestureRecognizer);
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

OsGestureRecognizer::~OsGestureRecognizer()
{
    if (m_timer)
        m_timer->invalidate();
}

void OsGestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        auto keepAlive = sharedAs<OsGestureRecognizer>();
        if (isActive(m_state))
            setState(OsGestureRecognizerState::Cancelled);
        else if (m_state == OsGestureRecognizerState::Possible && (!m_touches.empty() || m_pending))
            setState(OsGestureRecognizerState::Failed);
        m_touches.clear();
        finishIfDone();
    }
}

uint64_t OsGestureRecognizer::addTarget(Action action)
{
    uint64_t token = m_nextToken++;
    if (action)
        m_actions.emplace_back(token, std::move(action));
    return token;
}

void OsGestureRecognizer::removeTarget(uint64_t token)
{
    std::erase_if(m_actions, [&](auto const& entry) { return entry.first == token; });
}

void OsGestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<OsGestureRecognizer> const& other)
{
    if (other && other.get() != this)
        m_requiredToFail.push_back(other);
}

OsPoint OsGestureRecognizer::locationInView(OsView const* view) const
{
    if (m_touches.empty()) {
        if (!view)
            return m_lastLocation;
        return view->convertPointFromView(m_lastLocation, nullptr);
    }
    OsPoint sum { 0, 0 };
    for (auto& touch : m_touches) {
        auto p = touch->locationInView(view);
        sum.x += p.x;
        sum.y += p.y;
    }
    return { sum.x / double(m_touches.size()), sum.y / double(m_touches.size()) };
}

OsPoint OsGestureRecognizer::locationOfTouchInView(int64_t index, OsView const* view) const
{
    if (index < 0 || index >= int64_t(m_touches.size()))
        return locationInView(view);
    return m_touches[size_t(index)]->locationInView(view);
}

void OsGestureRecognizer::touchesBegan(OsTouchSet const&, OsEvent const&) { }

void OsGestureRecognizer::touchesMoved(OsTouchSet const&, OsEvent const&) { }

void OsGestureRecognizer::touchesEnded(OsTouchSet const&, OsEvent const&) { }

void OsGestureRecognizer::touchesCancelled(OsTouchSet const&, OsEvent const&)
{
    if (isActive(m_state))
        setState(OsGestureRecognizerState::Cancelled);
    else if (m_state == OsGestureRecognizerState::Possible)
        setState(OsGestureRecognizerState::Failed);
}

void OsGestureRecognizer::reset()
{
    cancelTimer();
}

void OsGestureRecognizer::addTouches(OsTouchSet const& touches)
{
    for (auto& touch : touches)
        if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end())
            m_touches.push_back(touch);
    if (!m_touches.empty())
        remember(inFlight(), *this);
}

bool OsGestureRecognizer::hasAllTouchesEnded() const
{
    return std::all_of(m_touches.begin(), m_touches.end(), [](auto const& touch) {
        return touch->phase() == OsTouchPhase::Ended || touch->phase() == OsTouchPhase::Cancelled;
    });
}

void OsGestureRecognizer::removeEndedTouches()
{
    if (!m_touches.empty())
        m_lastLocation = locationInView(nullptr);
    std::erase_if(m_touches, [](auto const& touch) {
        return touch->phase() == OsTouchPhase::Ended || touch->phase() == OsTouchPhase::Cancelled;
    });
}

void OsGestureRecognizer::startTimer(double seconds, std::function<void()> fired)
{
    cancelTimer();
    std::weak_ptr<OsGestureRecognizer> weak = sharedAs<OsGestureRecognizer>();
    m_timer = OsTimer::scheduledTimer(OsSeconds(seconds), false, [weak, fired = std::move(fired)](OsTimer&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_timer.reset();
        fired();
        self->finishIfDone();
    });
}

void OsGestureRecognizer::cancelTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

bool OsGestureRecognizer::shouldReceiveTouch(OsTouch& touch)
{
    if (!m_enabled)
        return false;
    if (!m_allowedTouchTypes.empty() && std::find(m_allowedTouchTypes.begin(), m_allowedTouchTypes.end(), touch.type()) == m_allowedTouchTypes.end())
        return false;
    // A recogniser still finishing an earlier gesture takes no new touches.
    if (m_state != OsGestureRecognizerState::Possible && !isActive(m_state))
        return false;
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldReceiveTouch(*this, touch); answer && !*answer)
            return false;
    }
    return true;
}

bool OsGestureRecognizer::mayBegin()
{
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldBegin(*this); answer && !*answer)
            return false;
    }
    if (auto view = m_view.lock())
        return view->gestureRecognizerShouldBegin(*this);
    return true;
}

bool OsGestureRecognizer::allowsSimultaneous(OsGestureRecognizer& other)
{
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*this, other); answer && *answer)
            return true;
    }
    if (auto delegate = other.m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(other, *this); answer && *answer)
            return true;
    }
    return false;
}

bool OsGestureRecognizer::requiresFailureOf(OsGestureRecognizer& other)
{
    for (auto& weak : m_requiredToFail)
        if (weak.lock().get() == &other)
            return true;
    if (auto delegate = m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldRequireFailureOfGestureRecognizer(*this, other); answer && *answer)
            return true;
    }
    if (auto delegate = other.m_delegate.lock()) {
        if (auto answer = delegate->gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(other, *this); answer && *answer)
            return true;
    }
    return false;
}

void OsGestureRecognizer::setState(OsGestureRecognizerState state)
{
    auto keepAlive = sharedAs<OsGestureRecognizer>();
    bool starting = m_state == OsGestureRecognizerState::Possible
        && (state == OsGestureRecognizerState::Began || state == OsGestureRecognizerState::Ended);
    if (!starting) {
        if (state == m_state && state != OsGestureRecognizerState::Changed)
            return;
        // Only a started gesture changes, ends or is cancelled; a pending
        // recognition that is cancelled simply fails.
        if (m_state == OsGestureRecognizerState::Possible && state != OsGestureRecognizerState::Failed && state != OsGestureRecognizerState::Possible)
            state = OsGestureRecognizerState::Failed;
        if (state == OsGestureRecognizerState::Failed)
            m_pending.reset();
        transition(state);
        return;
    }
    if (!mayBegin()) {
        transition(OsGestureRecognizerState::Failed);
        return;
    }
    // Someone already recognising on the same touches wins, unless the two
    // may recognise together.
    for (auto& peer : live(inFlight())) {
        if (peer.get() == this || !hasRecognized(peer->m_state) || peer->m_touches.empty())
            continue;
        bool shares = std::any_of(m_touches.begin(), m_touches.end(), [&](auto const& touch) {
            return std::find(peer->m_touches.begin(), peer->m_touches.end(), touch) != peer->m_touches.end();
        });
        if (!shares || allowsSimultaneous(*peer))
            continue;
        if (peer->canPreventGestureRecognizer(*this) && canBePreventedByGestureRecognizer(*peer)) {
            transition(OsGestureRecognizerState::Failed);
            return;
        }
    }
    std::vector<std::shared_ptr<OsGestureRecognizer>> candidates = live(inFlight());
    for (auto& weak : m_requiredToFail)
        if (auto other = weak.lock())
            candidates.push_back(other);
    for (auto& other : candidates) {
        if (other.get() == this || !requiresFailureOf(*other))
            continue;
        if (hasRecognized(other->m_state)) {
            transition(OsGestureRecognizerState::Failed);
            return;
        }
        if (other->m_state == OsGestureRecognizerState::Possible && (!other->m_touches.empty() || other->m_timer || other->m_pending)) {
            m_pending = state;
            remember(waiting(), *this);
            return;
        }
    }
    m_pending.reset();
    forget(waiting(), *this);
    transition(state);
}

void OsGestureRecognizer::transition(OsGestureRecognizerState state)
{
    auto keepAlive = sharedAs<OsGestureRecognizer>();
    auto old = m_state;
    m_state = state;
    if (state == OsGestureRecognizerState::Possible) {
        reset();
        return;
    }
    if (state == OsGestureRecognizerState::Failed) {
        forget(waiting(), *this);
        resolveWaiters({});
        finishIfDone();
        return;
    }
    if (old == OsGestureRecognizerState::Possible && (state == OsGestureRecognizerState::Began || state == OsGestureRecognizerState::Ended)) {
        remember(inFlight(), *this);
        settleAfterRecognition({});
        // Touches the gesture took are no longer the view's.
        if (m_cancelsTouchesInView) {
            std::vector<std::pair<std::shared_ptr<OsView>, OsTouchSet>> byView;
            for (auto& touch : m_touches) {
                if (touch->m_cancelledForView || !touch->m_deliveredToView)
                    continue;
                touch->m_cancelledForView = true;
                auto view = touch->view();
                if (!view)
                    continue;
                auto it = std::find_if(byView.begin(), byView.end(), [&](auto const& entry) { return entry.first == view; });
                if (it == byView.end())
                    byView.push_back({ view, { touch } });
                else
                    it->second.push_back(touch);
            }
            for (auto& [view, touches] : byView)
                view->touchesCancelled(touches, nullptr);
        }
    }
    fireActions();
    if (state == OsGestureRecognizerState::Ended || state == OsGestureRecognizerState::Cancelled) {
        resolveWaiters({});
        if (deliveryDepth() == 0)
            finishIfDone();
    }
}

void OsGestureRecognizer::fireActions()
{
    auto actions = m_actions;
    for (auto& [token, action] : actions)
        action(*this);
}

void OsGestureRecognizer::settleAfterRecognition(std::vector<std::shared_ptr<OsGestureRecognizer>> const&)
{
    for (auto& peer : live(inFlight())) {
        if (peer.get() == this)
            continue;
        bool shares = std::any_of(m_touches.begin(), m_touches.end(), [&](auto const& touch) {
            return std::find(peer->m_touches.begin(), peer->m_touches.end(), touch) != peer->m_touches.end();
        });
        if (!shares || allowsSimultaneous(*peer))
            continue;
        if (peer->requiresFailureOf(*this))
            continue; // resolved as a waiter
        if (!canPreventGestureRecognizer(*peer) || !peer->canBePreventedByGestureRecognizer(*this))
            continue;
        if (peer->m_state == OsGestureRecognizerState::Possible)
            peer->setState(OsGestureRecognizerState::Failed);
        else if (isActive(peer->m_state))
            peer->setState(OsGestureRecognizerState::Cancelled);
    }
}

void OsGestureRecognizer::resolveWaiters(std::vector<std::shared_ptr<OsGestureRecognizer>> const&)
{
    for (auto& waiter : live(waiting())) {
        if (waiter.get() == this || !waiter->m_pending || !waiter->requiresFailureOf(*this))
            continue;
        if (hasRecognized(m_state)) {
            waiter->m_pending.reset();
            forget(waiting(), *waiter);
            waiter->transition(OsGestureRecognizerState::Failed);
        } else if (m_state == OsGestureRecognizerState::Failed) {
            auto pending = *waiter->m_pending;
            waiter->m_pending.reset();
            forget(waiting(), *waiter);
            waiter->setState(pending);
            waiter->finishIfDone();
        }
    }
}

void OsGestureRecognizer::finishIfDone()
{
    bool terminal = m_state == OsGestureRecognizerState::Ended || m_state == OsGestureRecognizerState::Cancelled || m_state == OsGestureRecognizerState::Failed;
    bool idle = m_state == OsGestureRecognizerState::Possible && !m_pending && !m_timer;
    if (!(terminal || idle) || !hasAllTouchesEnded())
        return;
    if (m_pending)
        return;
    removeEndedTouches();
    if (terminal || m_touches.empty()) {
        if (terminal) {
            m_state = OsGestureRecognizerState::Possible;
            reset();
        }
        if (m_touches.empty() && !m_timer)
            forget(inFlight(), *this);
    }
}

void OsGestureRecognizer::attachToView(std::shared_ptr<OsView> const& view)
{
    m_view = view;
}

void OsGestureRecognizer::detachFromView()
{
    auto keepAlive = sharedAs<OsGestureRecognizer>();
    if (isActive(m_state))
        setState(OsGestureRecognizerState::Cancelled);
    else if (m_state == OsGestureRecognizerState::Possible && (!m_touches.empty() || m_pending || m_timer))
        setState(OsGestureRecognizerState::Failed);
    m_touches.clear();
    m_pending.reset();
    forget(waiting(), *this);
    forget(inFlight(), *this);
    if (m_state != OsGestureRecognizerState::Possible) {
        m_state = OsGestureRecognizerState::Possible;
        reset();
    }
    cancelTimer();
}

std::vector<std::shared_ptr<OsGestureRecognizer>> OsGestureRecognizer::recognizersForTouchInView(OsView& view, OsTouch& touch)
{
    std::vector<std::shared_ptr<OsGestureRecognizer>> out;
    for (auto v = view.sharedAs<OsView>(); v; v = v->superview()) {
        for (auto& recognizer : v->gestureRecognizers())
            if (recognizer->shouldReceiveTouch(touch))
                out.push_back(recognizer);
    }
    return out;
}

void OsGestureRecognizer::deliverTouchEvent(OsEvent const& event, std::vector<std::shared_ptr<OsGestureRecognizer>> const& active)
{
    ++deliveryDepth();
    for (auto& recognizer : active) {
        if (!recognizer->m_enabled)
            continue;
        OsTouchSet mine[5];
        for (auto& touch : event.allTouches()) {
            bool reaches = std::any_of(touch->m_recognizers.begin(), touch->m_recognizers.end(), [&](auto const& weak) { return weak.lock() == recognizer; });
            if (reaches)
                mine[size_t(touch->phase())].push_back(touch);
        }
        // A recogniser that has already finished only waits for its touches to end.
        bool finished = recognizer->m_state == OsGestureRecognizerState::Ended || recognizer->m_state == OsGestureRecognizerState::Cancelled || recognizer->m_state == OsGestureRecognizerState::Failed;
        if (!mine[size_t(OsTouchPhase::Began)].empty()) {
            recognizer->addTouches(mine[size_t(OsTouchPhase::Began)]);
            if (!finished)
                recognizer->touchesBegan(mine[size_t(OsTouchPhase::Began)], event);
        }
        if (finished)
            continue;
        if (!mine[size_t(OsTouchPhase::Moved)].empty())
            recognizer->touchesMoved(mine[size_t(OsTouchPhase::Moved)], event);
        if (!mine[size_t(OsTouchPhase::Ended)].empty() && recognizer->m_state != OsGestureRecognizerState::Failed)
            recognizer->touchesEnded(mine[size_t(OsTouchPhase::Ended)], event);
        if (!mine[size_t(OsTouchPhase::Cancelled)].empty() && recognizer->m_state != OsGestureRecognizerState::Failed)
            recognizer->touchesCancelled(mine[size_t(OsTouchPhase::Cancelled)], event);
    }
    --deliveryDepth();
    for (auto& recognizer : active)
        recognizer->finishIfDone();
}
