#pragma once

#include "LightLevelControlling.h"
#include "OsCurrentValueSubject.h"
#include "OsObject.h"

#include <memory>

class HXLightLevelController;

// The ambient light controller's changes as a current value and a
// publisher for the reader's layout controller. Registered with the
// controller from creation to release; values are sent on the thread the
// controller calls from, every call, also when the state stays the same.
class LightLevelControllerWrapper : public OsObject, public LightLevelControlling {
public:
    static std::shared_ptr<LightLevelControllerWrapper> create(std::shared_ptr<HXLightLevelController> lightLevelController);
    ~LightLevelControllerWrapper() override;

    bool isLowLight() const override { return m_isLowLightSubject->value(); }
    OsPublisher<bool> isLowLightPublisher() const override { return m_isLowLightSubject->eraseToAnyPublisher(); }
    std::string className() const override { return "LightLevelControllerWrapper"; }

private:
    explicit LightLevelControllerWrapper(std::shared_ptr<HXLightLevelController>);
    std::shared_ptr<OsCurrentValueSubject<bool>> m_isLowLightSubject;
    std::shared_ptr<HXLightLevelController> m_lightLevelController;
};
