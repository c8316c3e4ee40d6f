#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsOpenURLContext.h"
#include "OsSceneConnectionOptions.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <string>

class OsSceneSession;
class OsUserActivity;

// The few calls on the platform's scene machinery that the window code
// needs in several places.
class RDSceneUtilities : public OsObject {
public:
    // Whether the application supports several windows.
    static bool hasMultiWindowEnabled();
    // One of the options' user activities has exactly this type.
    static bool connectionOptionsHasActivityType(OsSceneConnectionOptions const&, std::string const& activityType);
    // The application-style options of an opened URL: source application,
    // annotation and open-in-place under the platform's option keys.
    static OsDictionary URLContextOpenURLOptions(OsOpenURLContext const&);
    static std::shared_ptr<RDSceneUtilities> sharedInstance();

    // Asks the platform to activate the session's window (a new window for
    // no session), with the activity; a refusal is logged and handed to the
    // error handler (may be empty).
    void requestWindowForSceneSession(std::shared_ptr<OsSceneSession> const&, std::shared_ptr<OsUserActivity> const&,
        std::function<void(OsError const&)> errorHandler);
    // Asks the platform to close the session's window, only with a session
    // and where several windows are supported; a refusal is logged.
    void destroySceneWithSceneSession(std::shared_ptr<OsSceneSession> const&, int64_t windowDismissalAnimation);

    std::string className() const override { return "RDSceneUtilities"; }

private:
    RDSceneUtilities() = default;
};
