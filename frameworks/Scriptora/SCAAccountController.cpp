#include "SCAAccountController.h"

std::shared_ptr<SCAAccountController> SCAAccountController::sharedController()
{
    static auto* shared = new std::shared_ptr<SCAAccountController>(new SCAAccountController);
    return *shared;
}
