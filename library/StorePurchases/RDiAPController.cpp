#include "RDiAPController.h"

#include <mutex>

namespace RDiAPControllerDetail {
std::atomic<int64_t> setups { 0 };
}

void RDiAPController::setup()
{
    static std::once_flag once;
    std::call_once(once, [] { ++RDiAPControllerDetail::setups; });
}

bool RDiAPController::isSetUp()
{
    return RDiAPControllerDetail::setups > 0;
}

int64_t RDiAPController::setupCount()
{
    return RDiAPControllerDetail::setups;
}
