#pragma once

#include <cstdint>
#include <memory>

class OsScene;

// Options of a request to activate a scene session.
struct OsSceneActivationRequestOptions {
    // The scene the request comes from, if any.
    std::weak_ptr<OsScene> requestingScene;
};

// Raw values are the platform's.
enum class OsWindowSceneDismissalAnimation : int64_t { Standard = 1, Commit = 2, Decline = 3 };

// Options of a request to destroy a scene session.
struct OsSceneDestructionRequestOptions {
    OsWindowSceneDismissalAnimation windowDismissalAnimation { OsWindowSceneDismissalAnimation::Standard };
};
