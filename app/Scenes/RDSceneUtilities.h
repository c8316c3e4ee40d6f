#pragma once

#include "OsOpenURLContext.h"
#include "OsValue.h"

#include <memory>

class OsSceneSession;

// Small helpers of the window layer.
class RDSceneUtilities {
public:
    // The application-style options of an opened URL: source application,
    // annotation and open-in-place under the platform's option keys.
    static OsDictionary URLContextOpenURLOptions(OsOpenURLContext const&);
    // Asks the platform to close the session's window.
    static void destroySceneSession(std::shared_ptr<OsSceneSession> const&, int64_t windowDismissalAnimation);
};
