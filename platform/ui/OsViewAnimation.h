#pragma once

#include "OsGeometry.h"
#include "OsTimingParameters.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class OsView;

// A value a view animates between: numbers, points, sizes, rectangles, or a
// list of components (colours, transforms).
using OsAnimatableValue = std::variant<double, OsPoint, OsSize, OsRect, std::vector<double>>;
OsAnimatableValue OsInterpolateAnimatableValue(OsAnimatableValue const& from, OsAnimatableValue const& to, double progress);

enum class OsViewAnimatingPosition : int64_t { End = 0, Start = 1, Current = 2 };

// The engine under view animations, property animators and transactions.
// Inside an animation block, a view's animatable setters set the model value
// at once (as the platform does) and report the change here; the engine then
// answers the value on screen (the presentation value) at every instant of
// OsClock until the animation ends, and runs completions on the main run
// loop at the animation's end: exactly once each, with finished false when
// the animation was removed before (its view left the window, or
// removeAllAnimations).
class OsViewAnimator {
public:
    struct Group;

    // Whether setters are inside an animation block (with animations enabled).
    static bool isRecording();
    // Called by setters of animatable properties. apply sets the model value
    // (used when an animator ends at its start or where it stands).
    static void recordChange(OsView&, std::string const& key, OsAnimatableValue const& from, OsAnimatableValue const& to,
        std::function<void(OsAnimatableValue const&)> apply);
    // The value on screen now, when the key is animating.
    static std::optional<OsAnimatableValue> presentationValue(OsView const&, std::string const& key);
    static bool hasAnimations(OsView const&);
    // Whether any animation is moving now (the screen redraws every frame
    // while one is).
    static bool hasRunningAnimations();
    static std::vector<std::string> animationKeys(OsView const&);
    // Ends the view's animations where they stand in the model (their end
    // values); their completions run with finished false.
    static void removeAllAnimations(OsView&);
    // Called when a view is destroyed.
    static void forgetView(OsView const*);

    // Runs a block whose changes animate together (a group). Returns the
    // group; completion runs once when it ends. Nested blocks make their own
    // groups.
    static std::shared_ptr<Group> animate(OsTimingParameters timing, double duration, double delay,
        std::function<void()> const& animations, std::function<void(bool finished)> completion);

    // Group control, for property animators.
    static std::shared_ptr<Group> makeGroup(OsTimingParameters timing, double duration);
    static void runInGroup(std::shared_ptr<Group> const&, std::function<void()> const& animations);
    static void startGroup(std::shared_ptr<Group> const&, double delay);
    static void pauseGroup(std::shared_ptr<Group> const&);
    // The share of the duration elapsed (0…1) in the group's time.
    static double groupFraction(std::shared_ptr<Group> const&);
    static void setGroupFraction(std::shared_ptr<Group> const&, double fraction);
    static void setGroupReversed(std::shared_ptr<Group> const&, bool reversed);
    static bool isGroupReversed(std::shared_ptr<Group> const&);
    static bool isGroupRunning(std::shared_ptr<Group> const&);
    static void setGroupTiming(std::shared_ptr<Group> const&, OsTimingParameters timing, double duration);
    // Stops the group, setting the model to the position, and runs its end
    // handler with that position (not for Current when withoutFinishing).
    static void finishGroup(std::shared_ptr<Group> const&, OsViewAnimatingPosition);
    static void stopGroup(std::shared_ptr<Group> const&);
    // Called once when the group reaches its end (or start, reversed); the
    // view-animation completion is built on it.
    static void setGroupEndHandler(std::shared_ptr<Group> const&, std::function<void(OsViewAnimatingPosition, bool finished)>);
    // A group whose end is not reached by time but held (pausesOnCompletion).
    static void setGroupPausesOnCompletion(std::shared_ptr<Group> const&, bool);
};

// Groups animations begun between begin and commit: the completion block
// runs once all of them ended (on a later turn when there were none).
// Actions can be turned off for the transaction: its changes do not animate.
class OsTransaction {
public:
    static void begin();
    static void commit();
    static void setAnimationDuration(double);
    static double animationDuration();
    static void setAnimationTimingParameters(OsTimingParameters);
    static void setDisableActions(bool);
    static bool disableActions();
    static void setCompletionBlock(std::function<void()>);
    // Nesting depth (0 outside any transaction).
    static int depth();
};
