#pragma once

#include "OsApplicationShortcutItem.h"
#include "OsSceneConfiguration.h"
#include "OsSceneConnectionOptions.h"
#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsApplication;
class OsSceneSession;
class OsUserActivity;

// What the application tells its delegate. Every method is optional; the
// ones that answer std::optional answer nothing when not implemented. All
// calls arrive on the main thread.
class OsApplicationDelegate {
public:
    virtual ~OsApplicationDelegate() = default;

    virtual bool applicationWillFinishLaunchingWithOptions(OsApplication&, OsDictionary const& launchOptions) { return true; }
    virtual bool applicationDidFinishLaunchingWithOptions(OsApplication&, OsDictionary const& launchOptions) { return true; }
    virtual void applicationDidBecomeActive(OsApplication&) { }
    virtual void applicationWillResignActive(OsApplication&) { }
    virtual void applicationDidEnterBackground(OsApplication&) { }
    virtual void applicationWillEnterForeground(OsApplication&) { }
    virtual void applicationWillTerminate(OsApplication&) { }
    virtual void applicationProtectedDataWillBecomeUnavailable(OsApplication&) { }
    virtual void applicationProtectedDataDidBecomeAvailable(OsApplication&) { }

    // Scenes. The configuration of a new session; nothing means the
    // manifest's configuration of the session's role.
    virtual std::optional<OsSceneConfiguration> applicationConfigurationForConnectingSceneSessionOptions(OsApplication&,
        std::shared_ptr<OsSceneSession> const&, OsSceneConnectionOptions const&)
    {
        return std::nullopt;
    }
    virtual void applicationDidDiscardSceneSessions(OsApplication&, std::vector<std::shared_ptr<OsSceneSession>> const&) { }

    // Requests for the application as a whole. A URL reaches the delegate
    // only when no connected scene has a delegate to take it.
    virtual std::optional<bool> applicationOpenURLOptions(OsApplication&, OsURL const&, OsDictionary const& options)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> applicationWillContinueUserActivityWithType(OsApplication&, std::string const& type)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> applicationContinueUserActivity(OsApplication&, std::shared_ptr<OsUserActivity> const&)
    {
        return std::nullopt;
    }
    virtual void applicationPerformActionForShortcutItem(OsApplication&, OsApplicationShortcutItem const&,
        std::function<void(bool succeeded)> completionHandler)
    {
        if (completionHandler)
            completionHandler(false);
    }
};
