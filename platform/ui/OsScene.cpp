#include "OsScene.h"

#include "OsApplication.h"
#include "OsSceneDelegate.h"
#include "OsSceneSession.h"

char const* OsSceneActivationStateName(OsSceneActivationState state)
{
    switch (state) {
    case OsSceneActivationState::Unattached:
        return "unattached";
    case OsSceneActivationState::ForegroundActive:
        return "foreground-active";
    case OsSceneActivationState::ForegroundInactive:
        return "foreground-inactive";
    case OsSceneActivationState::Background:
        return "background";
    }
    return "unknown";
}

OsScene::~OsScene() = default;

std::string OsScene::delegateDescription() const
{
    if (!m_delegate)
        return "nil";
    if (auto* object = dynamic_cast<OsObject*>(m_delegate.get()))
        return object->className();
    auto const& delegate = *m_delegate;
    return OsDemangle(typeid(delegate).name());
}

void OsScene::openURL(OsURL const& url, OsDictionary options, std::function<void(bool)> completion)
{
    OsApplication::sharedApplication()->openURL(url, std::move(options), std::move(completion));
}
