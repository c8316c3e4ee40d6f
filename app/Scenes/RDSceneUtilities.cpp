#include "RDSceneUtilities.h"

#include "OsApplication.h"
#include "OsLog.h"
#include "OsSceneRequestOptions.h"
#include "OsSceneSession.h"
#include "OsUserActivity.h"

namespace RDSceneUtilitiesDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "Scene");
    return log;
}
}

bool RDSceneUtilities::hasMultiWindowEnabled()
{
    return OsApplication::sharedApplication()->supportsMultipleScenes();
}

bool RDSceneUtilities::connectionOptionsHasActivityType(OsSceneConnectionOptions const& options, std::string const& activityType)
{
    for (auto const& activity : options.userActivities) {
        if (activity && activity->activityType() == activityType)
            return true;
    }
    return false;
}

OsDictionary RDSceneUtilities::URLContextOpenURLOptions(OsOpenURLContext const& context)
{
    OsDictionary options;
    if (context.options.sourceApplication)
        options.set(OsApplicationOpenURLOptionsSourceApplicationKey, *context.options.sourceApplication);
    if (!context.options.annotation.isNull())
        options.set(OsApplicationOpenURLOptionsAnnotationKey, context.options.annotation);
    options.set(OsApplicationOpenURLOptionsOpenInPlaceKey, context.options.openInPlace);
    return options;
}

std::shared_ptr<RDSceneUtilities> RDSceneUtilities::sharedInstance()
{
    static auto* shared = new std::shared_ptr<RDSceneUtilities>(new RDSceneUtilities);
    return *shared;
}

void RDSceneUtilities::requestWindowForSceneSession(std::shared_ptr<OsSceneSession> const& session,
    std::shared_ptr<OsUserActivity> const& activity, std::function<void(OsError const&)> errorHandler)
{
    using namespace RDSceneUtilitiesDetail;
    log().info("Requesting window for session: {}", OsPublic(session ? session->persistentIdentifier() : std::string("(null)")));
    OsSceneActivationRequestOptions options;
    if (session)
        options.requestingScene = session->scene();
    OsApplication::sharedApplication()->requestSceneSessionActivation(session, activity, options,
        [errorHandler = std::move(errorHandler)](OsError const& error) {
            log().error("Error: Failed to create scene with error: {}", OsPublic(error.description()));
            if (errorHandler)
                errorHandler(error);
        });
}

void RDSceneUtilities::destroySceneWithSceneSession(std::shared_ptr<OsSceneSession> const& session, int64_t windowDismissalAnimation)
{
    using namespace RDSceneUtilitiesDetail;
    log().info("Running destroySceneWithSceneSession identifier={}",
        OsPublic(session ? session->persistentIdentifier() : std::string("(null)")));
    if (!session || !hasMultiWindowEnabled())
        return;
    OsSceneDestructionRequestOptions options;
    options.windowDismissalAnimation = OsWindowSceneDismissalAnimation(windowDismissalAnimation);
    OsApplication::sharedApplication()->requestSceneSessionDestruction(session, options, [](OsError const& error) {
        log().error("Scene destruction request fail with error: {}", OsPublic(error.description()));
    });
}
