#include "SCAMetricsController.h"

std::shared_ptr<SCAMetricsController> SCAMetricsController::shared()
{
    static auto* shared = new std::shared_ptr<SCAMetricsController>(new SCAMetricsController);
    return *shared;
}
