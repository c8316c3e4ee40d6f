#include "RDEpubManualCurlDriver.h"

#include "OsDispatch.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<RDEpubManualCurlDriver> RDEpubManualCurlDriver::initWithStartPoint(OsPoint start, OsPoint end, double time)
{
    auto driver = std::shared_ptr<RDEpubManualCurlDriver>(new RDEpubManualCurlDriver);
    driver->m_start = start;
    driver->m_end = end;
    // A pull takes at least one step's time, so that its velocity is finite.
    driver->m_time = std::isfinite(time) ? std::max(time, 1 / stepsPerSecond) : 1 / stepsPerSecond;
    return driver;
}

void RDEpubManualCurlDriver::run(StepHandler handler)
{
    m_handler = std::move(handler);
    m_running = true;
    auto count = std::max<int64_t>(1, int64_t(std::ceil(m_time * stepsPerSecond)));
    step(0, count);
}

void RDEpubManualCurlDriver::step(int64_t index, int64_t count)
{
    if (!m_running)
        return;
    double fraction = double(index) / double(count);
    OsPoint velocity { (m_end.x - m_start.x) / m_time, (m_end.y - m_start.y) / m_time };
    OsPoint translation { (m_end.x - m_start.x) * fraction, (m_end.y - m_start.y) * fraction };
    auto state = index == 0 ? OsGestureRecognizerState::Began : index >= count ? OsGestureRecognizerState::Ended : OsGestureRecognizerState::Changed;
    if (index >= count)
        m_running = false;
    if (m_handler)
        m_handler({ state, translation, velocity });
    if (index >= count)
        return;
    std::weak_ptr<RDEpubManualCurlDriver> weak = sharedAs<RDEpubManualCurlDriver>();
    OsDispatchQueue::main()->after(OsSeconds(1 / stepsPerSecond), [weak, index, count] {
        if (auto self = weak.lock())
            self->step(index + 1, count);
    });
}
