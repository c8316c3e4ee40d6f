#include "RDSceneUtilities.h"

#include "OsApplication.h"
#include "OsSceneRequestOptions.h"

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

void RDSceneUtilities::destroySceneSession(std::shared_ptr<OsSceneSession> const& session, int64_t windowDismissalAnimation)
{
    if (!session)
        return;
    OsSceneDestructionRequestOptions options;
    options.windowDismissalAnimation = OsWindowSceneDismissalAnimation(windowDismissalAnimation);
    OsApplication::sharedApplication()->requestSceneSessionDestruction(session, options, nullptr);
}
