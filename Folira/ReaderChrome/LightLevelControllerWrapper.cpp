#include "LightLevelControllerWrapper.h"

#include "HXLightLevelController.h"

std::shared_ptr<LightLevelControllerWrapper> LightLevelControllerWrapper::create(std::shared_ptr<HXLightLevelController> lightLevelController)
{
    auto wrapper = std::shared_ptr<LightLevelControllerWrapper>(new LightLevelControllerWrapper(std::move(lightLevelController)));
    std::weak_ptr<LightLevelControllerWrapper> weak = wrapper;
    if (wrapper->m_lightLevelController) {
        wrapper->m_lightLevelController->addObserver(wrapper.get(), [weak](bool, bool) {
            auto self = weak.lock();
            if (self && self->m_lightLevelController)
                self->m_isLowLightSubject->send(self->m_lightLevelController->isLowLight());
        });
    }
    return wrapper;
}

LightLevelControllerWrapper::LightLevelControllerWrapper(std::shared_ptr<HXLightLevelController> controller)
    : m_isLowLightSubject(OsCurrentValueSubject<bool>::create(controller && controller->isLowLight()))
    , m_lightLevelController(std::move(controller))
{
}

LightLevelControllerWrapper::~LightLevelControllerWrapper()
{
    if (m_lightLevelController)
        m_lightLevelController->removeObserver(this);
}
