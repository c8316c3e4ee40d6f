#include "OsPercentDrivenInteractiveTransition.h"

#include <algorithm>
#include <cmath>

void OsPercentDrivenInteractiveTransition::startInteractiveTransition(std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    if (m_context || !context)
        return;
    m_context = context;
    m_cancelled = false;
    m_percentComplete = 0;
}

void OsPercentDrivenInteractiveTransition::updateInteractiveTransition(double percent)
{
    if (!std::isfinite(percent))
        percent = 0;
    m_percentComplete = std::clamp(percent, 0.0, 1.0);
}

void OsPercentDrivenInteractiveTransition::finishInteractiveTransition()
{
    end(true);
}

void OsPercentDrivenInteractiveTransition::cancelInteractiveTransition()
{
    end(false);
}

void OsPercentDrivenInteractiveTransition::end(bool finished)
{
    // Taken first so that a context answering with a new transition starts clean.
    auto context = std::move(m_context);
    m_context.reset();
    if (!context)
        return;
    m_cancelled = !finished;
    m_percentComplete = finished ? 1 : 0;
    if (auto handler = std::move(m_endHandler)) {
        m_endHandler = nullptr;
        handler(finished);
    }
}
