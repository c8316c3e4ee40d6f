#include "OsViewAnimation.h"

#include "OsClock.h"
#include "OsDispatch.h"
#include "OsRunLoop.h"
#include "OsView.h"

#include <algorithm>
#include <map>

struct OsViewAnimatorTransactionState {
    double duration { 0.25 };
    std::optional<OsTimingParameters> timing;
    bool disableActions { false };
    std::function<void()> completion;
    int pendingGroups { 0 };
    bool committed { false };
};

struct OsViewAnimatorTrack {
    std::weak_ptr<OsView> view;
    OsView const* viewKey { nullptr };
    std::string key;
    OsAnimatableValue from;
    OsAnimatableValue to;
    std::function<void(OsAnimatableValue const&)> apply;
};

struct OsViewAnimator::Group {
    OsTimingParameters timing { OsCubicTimingParameters {} };
    double duration { 0 };
    std::vector<std::shared_ptr<OsViewAnimatorTrack>> tracks;
    bool running { false };
    bool started { false };
    bool reversed { false };
    bool ended { false };
    bool pausesOnCompletion { false };
    double baseFraction { 0 };
    OsTimePoint resumeTime {};
    OsTimePoint delayUntil {};
    std::shared_ptr<OsTimer> timer;
    std::function<void(OsViewAnimatingPosition, bool)> endHandler;
    std::shared_ptr<OsViewAnimatorTransactionState> transaction;
};

namespace OsViewAnimationDetail {
using Group = OsViewAnimator::Group;
using Track = OsViewAnimatorTrack;

static std::vector<std::shared_ptr<Group>>& recordingStack()
{
    static std::vector<std::shared_ptr<Group>> stack;
    return stack;
}
static std::map<OsView const*, std::vector<std::weak_ptr<Track>>>& registry()
{
    static std::map<OsView const*, std::vector<std::weak_ptr<Track>>> map;
    return map;
}
static std::vector<std::shared_ptr<OsViewAnimatorTransactionState>>& transactions()
{
    static std::vector<std::shared_ptr<OsViewAnimatorTransactionState>> stack;
    return stack;
}
// Groups are kept alive while they run.
static std::vector<std::shared_ptr<Group>>& liveGroups()
{
    static std::vector<std::shared_ptr<Group>> groups;
    return groups;
}
static std::map<Track const*, std::weak_ptr<Group>>& trackGroups()
{
    static std::map<Track const*, std::weak_ptr<Group>> map;
    return map;
}

static double seconds(OsDuration d) { return OsToSeconds(d); }

static double fractionOf(Group const& group)
{
    if (!group.running || group.duration <= 0)
        return group.running && group.duration <= 0 ? (group.reversed ? 0 : 1) : group.baseFraction;
    auto now = OsClock::now();
    auto from = std::max(group.resumeTime, group.delayUntil);
    double elapsed = now > from ? seconds(now - from) : 0;
    double f = group.baseFraction + (group.reversed ? -elapsed : elapsed) / group.duration;
    return std::clamp(f, 0.0, 1.0);
}

static double progressOf(Group const& group)
{
    double f = fractionOf(group);
    return OsTimingProgress(group.timing, f * group.duration, group.duration);
}

static void transactionGroupEnded(Group& group)
{
    auto transaction = std::move(group.transaction);
    if (!transaction)
        return;
    if (--transaction->pendingGroups == 0 && transaction->committed && transaction->completion) {
        auto completion = std::move(transaction->completion);
        completion();
    }
}

static void removeTrackFromRegistry(Track const& track)
{
    auto it = registry().find(track.viewKey);
    if (it != registry().end()) {
        std::erase_if(it->second, [&](auto const& weak) {
            auto locked = weak.lock();
            return !locked || locked.get() == &track;
        });
        if (it->second.empty())
            registry().erase(it);
    }
    trackGroups().erase(&track);
}

static void endGroup(std::shared_ptr<Group> const& group, OsViewAnimatingPosition position, bool finished)
{
    if (group->ended)
        return;
    double progress = position == OsViewAnimatingPosition::Current ? progressOf(*group) : 0;
    group->ended = true;
    group->running = false;
    if (group->timer) {
        group->timer->invalidate();
        group->timer.reset();
    }
    auto tracks = std::move(group->tracks);
    group->tracks.clear();
    for (auto& track : tracks) {
        removeTrackFromRegistry(*track);
        if (!track->view.lock() || !track->apply)
            continue;
        if (position == OsViewAnimatingPosition::Start)
            track->apply(track->from);
        else if (position == OsViewAnimatingPosition::Current)
            track->apply(OsInterpolateAnimatableValue(track->from, track->to, progress));
    }
    std::erase(liveGroups(), group);
    auto handler = std::move(group->endHandler);
    if (handler)
        handler(position, finished);
    transactionGroupEnded(*group);
}

static void schedule(std::shared_ptr<Group> const& group)
{
    if (group->timer) {
        group->timer->invalidate();
        group->timer.reset();
    }
    if (!group->running || group->ended)
        return;
    double f = fractionOf(*group);
    double remaining = (group->reversed ? f : 1 - f) * group->duration;
    auto now = OsClock::now();
    if (group->delayUntil > now)
        remaining += seconds(group->delayUntil - now);
    std::weak_ptr<Group> weak = group;
    group->timer = OsTimer::scheduledTimer(OsSeconds(std::max(0.0, remaining)), false, [weak](OsTimer&) {
        auto group = weak.lock();
        if (!group || group->ended || !group->running)
            return;
        group->timer.reset();
        auto position = group->reversed ? OsViewAnimatingPosition::Start : OsViewAnimatingPosition::End;
        if (group->pausesOnCompletion) {
            group->baseFraction = group->reversed ? 0 : 1;
            group->running = false;
            return;
        }
        endGroup(group, position, true);
    });
}

static void detachTrack(std::shared_ptr<Track> const& track)
{
    auto it = trackGroups().find(track.get());
    std::shared_ptr<Group> group = it == trackGroups().end() ? nullptr : it->second.lock();
    removeTrackFromRegistry(*track);
    if (!group)
        return;
    std::erase(group->tracks, track);
    if (group->tracks.empty() && group->started && !group->ended)
        endGroup(group, OsViewAnimatingPosition::End, false);
}
} // namespace OsViewAnimationDetail

using namespace OsViewAnimationDetail;

OsAnimatableValue OsInterpolateAnimatableValue(OsAnimatableValue const& from, OsAnimatableValue const& to, double p)
{
    auto lerp = [p](double a, double b) { return a + (b - a) * p; };
    if (from.index() != to.index())
        return p < 1 ? from : to;
    switch (from.index()) {
    case 0:
        return lerp(std::get<0>(from), std::get<0>(to));
    case 1: {
        auto a = std::get<1>(from), b = std::get<1>(to);
        return OsPoint { lerp(a.x, b.x), lerp(a.y, b.y) };
    }
    case 2: {
        auto a = std::get<2>(from), b = std::get<2>(to);
        return OsSize { lerp(a.width, b.width), lerp(a.height, b.height) };
    }
    case 3: {
        auto a = std::get<3>(from), b = std::get<3>(to);
        return OsRect(lerp(a.origin.x, b.origin.x), lerp(a.origin.y, b.origin.y), lerp(a.size.width, b.size.width), lerp(a.size.height, b.size.height));
    }
    default: {
        auto const& a = std::get<4>(from);
        auto const& b = std::get<4>(to);
        std::vector<double> out(std::max(a.size(), b.size()));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = lerp(i < a.size() ? a[i] : 0, i < b.size() ? b[i] : 0);
        return out;
    }
    }
}

bool OsViewAnimator::isRecording()
{
    if (recordingStack().empty() || !OsView::areAnimationsEnabled())
        return false;
    return !recordingStack().back()->ended;
}

void OsViewAnimator::recordChange(OsView& view, std::string const& key, OsAnimatableValue const& from, OsAnimatableValue const& to,
    std::function<void(OsAnimatableValue const&)> apply)
{
    if (!isRecording() || from == to)
        return;
    auto group = recordingStack().back();
    OsAnimatableValue start = from;
    // A running animation of the same property hands over where it stands.
    auto it = registry().find(&view);
    if (it != registry().end()) {
        for (auto& weak : std::vector<std::weak_ptr<Track>>(it->second)) {
            auto track = weak.lock();
            if (!track || track->key != key)
                continue;
            auto owner = trackGroups()[track.get()].lock();
            if (owner == group) {
                start = track->from;
                removeTrackFromRegistry(*track);
                std::erase(group->tracks, track);
                continue;
            }
            if (owner && owner->started)
                start = OsInterpolateAnimatableValue(track->from, track->to, progressOf(*owner));
            detachTrack(track);
        }
    }
    auto track = std::make_shared<Track>();
    track->view = view.sharedAs<OsView>();
    track->viewKey = &view;
    track->key = key;
    track->from = start;
    track->to = to;
    track->apply = std::move(apply);
    group->tracks.push_back(track);
    registry()[&view].push_back(track);
    trackGroups()[track.get()] = group;
}

std::optional<OsAnimatableValue> OsViewAnimator::presentationValue(OsView const& view, std::string const& key)
{
    auto it = registry().find(&view);
    if (it == registry().end())
        return std::nullopt;
    for (auto& weak : it->second) {
        auto track = weak.lock();
        if (!track || track->key != key)
            continue;
        auto group = trackGroups()[track.get()].lock();
        if (!group || !group->started)
            return track->from;
        return OsInterpolateAnimatableValue(track->from, track->to, progressOf(*group));
    }
    return std::nullopt;
}

bool OsViewAnimator::hasRunningAnimations()
{
    using namespace OsViewAnimationDetail;
    return std::any_of(liveGroups().begin(), liveGroups().end(), [](auto const& group) { return group->running && !group->ended; });
}

bool OsViewAnimator::hasAnimations(OsView const& view)
{
    auto it = registry().find(&view);
    return it != registry().end() && !it->second.empty();
}

std::vector<std::string> OsViewAnimator::animationKeys(OsView const& view)
{
    std::vector<std::string> keys;
    auto it = registry().find(&view);
    if (it == registry().end())
        return keys;
    for (auto& weak : it->second)
        if (auto track = weak.lock())
            keys.push_back(track->key);
    return keys;
}

void OsViewAnimator::removeAllAnimations(OsView& view)
{
    auto it = registry().find(&view);
    if (it == registry().end())
        return;
    std::vector<std::shared_ptr<Track>> tracks;
    for (auto& weak : it->second)
        if (auto track = weak.lock())
            tracks.push_back(track);
    for (auto& track : tracks)
        detachTrack(track);
    registry().erase(&view);
}

void OsViewAnimator::forgetView(OsView const* view)
{
    auto it = registry().find(view);
    if (it == registry().end())
        return;
    std::vector<std::shared_ptr<Track>> tracks;
    for (auto& weak : it->second)
        if (auto track = weak.lock())
            tracks.push_back(track);
    for (auto& track : tracks) {
        track->apply = nullptr;
        detachTrack(track);
    }
    registry().erase(view);
}

std::shared_ptr<OsViewAnimator::Group> OsViewAnimator::makeGroup(OsTimingParameters timing, double duration)
{
    auto group = std::make_shared<Group>();
    group->timing = std::move(timing);
    group->duration = std::max(0.0, duration);
    return group;
}

void OsViewAnimator::runInGroup(std::shared_ptr<Group> const& group, std::function<void()> const& animations)
{
    if (!animations)
        return;
    recordingStack().push_back(group);
    animations();
    recordingStack().pop_back();
}

void OsViewAnimator::startGroup(std::shared_ptr<Group> const& group, double delay)
{
    if (group->ended)
        return;
    if (!group->started) {
        group->started = true;
        liveGroups().push_back(group);
        if (!transactions().empty()) {
            group->transaction = transactions().back();
            ++group->transaction->pendingGroups;
        }
    }
    auto now = OsClock::now();
    group->resumeTime = now;
    group->delayUntil = now + OsSeconds(std::max(0.0, delay));
    group->running = true;
    schedule(group);
}

void OsViewAnimator::pauseGroup(std::shared_ptr<Group> const& group)
{
    if (!group->started) {
        group->started = true;
        liveGroups().push_back(group);
    }
    if (!group->running)
        return;
    group->baseFraction = fractionOf(*group);
    group->running = false;
    schedule(group);
}

double OsViewAnimator::groupFraction(std::shared_ptr<Group> const& group)
{
    return fractionOf(*group);
}

void OsViewAnimator::setGroupFraction(std::shared_ptr<Group> const& group, double fraction)
{
    group->baseFraction = std::clamp(fraction, 0.0, 1.0);
    group->resumeTime = OsClock::now();
    group->delayUntil = group->resumeTime;
    schedule(group);
}

void OsViewAnimator::setGroupReversed(std::shared_ptr<Group> const& group, bool reversed)
{
    if (group->reversed == reversed)
        return;
    group->baseFraction = fractionOf(*group);
    group->resumeTime = OsClock::now();
    group->reversed = reversed;
    schedule(group);
}

bool OsViewAnimator::isGroupReversed(std::shared_ptr<Group> const& group) { return group->reversed; }
bool OsViewAnimator::isGroupRunning(std::shared_ptr<Group> const& group) { return group->running && !group->ended; }

void OsViewAnimator::setGroupTiming(std::shared_ptr<Group> const& group, OsTimingParameters timing, double duration)
{
    group->baseFraction = fractionOf(*group);
    group->resumeTime = OsClock::now();
    group->timing = std::move(timing);
    group->duration = std::max(0.0, duration);
    schedule(group);
}

void OsViewAnimator::finishGroup(std::shared_ptr<Group> const& group, OsViewAnimatingPosition position)
{
    endGroup(group, position, true);
}

void OsViewAnimator::stopGroup(std::shared_ptr<Group> const& group)
{
    // The model takes the values on screen; no end handler runs.
    group->endHandler = nullptr;
    endGroup(group, OsViewAnimatingPosition::Current, false);
}

void OsViewAnimator::setGroupEndHandler(std::shared_ptr<Group> const& group, std::function<void(OsViewAnimatingPosition, bool)> handler)
{
    group->endHandler = std::move(handler);
}

void OsViewAnimator::setGroupPausesOnCompletion(std::shared_ptr<Group> const& group, bool value)
{
    group->pausesOnCompletion = value;
}

std::shared_ptr<OsViewAnimator::Group> OsViewAnimator::animate(OsTimingParameters timing, double duration, double delay,
    std::function<void()> const& animations, std::function<void(bool)> completion)
{
    bool actionsOff = !transactions().empty() && transactions().back()->disableActions;
    if (!OsView::areAnimationsEnabled() || actionsOff || (duration <= 0 && delay <= 0)) {
        if (animations)
            OsView::performWithoutAnimation(animations);
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
        return nullptr;
    }
    auto group = makeGroup(std::move(timing), duration);
    runInGroup(group, animations);
    if (group->tracks.empty()) {
        // Nothing on screen moves: the platform completes on the next turn.
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
        return group;
    }
    if (completion)
        group->endHandler = [completion = std::move(completion)](OsViewAnimatingPosition, bool finished) { completion(finished); };
    startGroup(group, delay);
    return group;
}

void OsTransaction::begin()
{
    auto state = std::make_shared<OsViewAnimatorTransactionState>();
    if (!transactions().empty()) {
        state->duration = transactions().back()->duration;
        state->disableActions = transactions().back()->disableActions;
    }
    transactions().push_back(state);
}

void OsTransaction::commit()
{
    if (transactions().empty())
        return;
    auto state = transactions().back();
    transactions().pop_back();
    state->committed = true;
    if (state->pendingGroups == 0 && state->completion) {
        auto completion = std::move(state->completion);
        OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(); });
    }
}

void OsTransaction::setAnimationDuration(double duration)
{
    if (!transactions().empty())
        transactions().back()->duration = duration;
}

double OsTransaction::animationDuration()
{
    return transactions().empty() ? 0.25 : transactions().back()->duration;
}

void OsTransaction::setAnimationTimingParameters(OsTimingParameters timing)
{
    if (!transactions().empty())
        transactions().back()->timing = std::move(timing);
}

void OsTransaction::setDisableActions(bool value)
{
    if (!transactions().empty())
        transactions().back()->disableActions = value;
}

bool OsTransaction::disableActions()
{
    return !transactions().empty() && transactions().back()->disableActions;
}

void OsTransaction::setCompletionBlock(std::function<void()> completion)
{
    if (!transactions().empty())
        transactions().back()->completion = std::move(completion);
}

int OsTransaction::depth()
{
    return int(transactions().size());
}
