#include "OsViewBoundsObservation.h"

#include "OsView.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

struct OsViewBoundsObservationRegistry {
    std::unordered_map<OsView*, std::vector<std::weak_ptr<OsViewBoundsObservation>>> observations;

    static OsViewBoundsObservationRegistry& shared()
    {
        static OsViewBoundsObservationRegistry registry;
        return registry;
    }
    void remove(OsView* view, OsViewBoundsObservation const* observation)
    {
        auto it = observations.find(view);
        if (it == observations.end())
            return;
        std::erase_if(it->second, [&](auto const& weak) {
            auto strong = weak.lock();
            return !strong || strong.get() == observation;
        });
        if (it->second.empty())
            observations.erase(it);
    }
    static void boundsChanged(OsView& view, OsRect oldBounds);
    static void viewDestroyed(OsView* view);
};

std::shared_ptr<OsViewBoundsObservation> OsViewBoundsObservation::observe(std::shared_ptr<OsView> const& view, Handler handler)
{
    if (!view || !handler)
        return nullptr;
    auto observation = std::shared_ptr<OsViewBoundsObservation>(new OsViewBoundsObservation(view.get(), std::move(handler)));
    OsViewBoundsObservationRegistry::shared().observations[view.get()].push_back(observation);
    return observation;
}

OsViewBoundsObservation::OsViewBoundsObservation(OsView* view, Handler handler)
    : m_view(view)
    , m_handler(std::move(handler))
{
}

OsViewBoundsObservation::~OsViewBoundsObservation()
{
    if (m_view) {
        // The weak entry of a dying observation no longer locks; drop the expired ones.
        OsViewBoundsObservationRegistry::shared().remove(m_view, this);
    }
}

void OsViewBoundsObservation::invalidate()
{
    if (!m_view)
        return;
    OsView* view = m_view;
    m_view = nullptr;
    m_handler = nullptr;
    OsViewBoundsObservationRegistry::shared().remove(view, this);
}

void OsViewBoundsObservationRegistry::boundsChanged(OsView& view, OsRect oldBounds)
{
    auto& registry = OsViewBoundsObservationRegistry::shared();
    if (registry.observations.empty())
        return;
    auto it = registry.observations.find(&view);
    if (it == registry.observations.end())
        return;
    // A handler may start or end observations, of this view too.
    auto current = it->second;
    for (auto const& weak : current) {
        auto observation = weak.lock();
        if (!observation || observation->m_view != &view)
            continue;
        auto handler = observation->m_handler;
        if (handler)
            handler(view, oldBounds);
    }
}

void OsViewBoundsObservationRegistry::viewDestroyed(OsView* view)
{
    auto& registry = OsViewBoundsObservationRegistry::shared();
    auto it = registry.observations.find(view);
    if (it == registry.observations.end())
        return;
    auto observations = std::move(it->second);
    registry.observations.erase(it);
    for (auto const& weak : observations) {
        if (auto observation = weak.lock()) {
            observation->m_view = nullptr;
            observation->m_handler = nullptr;
        }
    }
}

namespace OsViewBoundsObservationDetail {
void boundsChanged(OsView& view, OsRect oldBounds)
{
    OsViewBoundsObservationRegistry::boundsChanged(view, oldBounds);
}

void viewDestroyed(OsView* view)
{
    OsViewBoundsObservationRegistry::viewDestroyed(view);
}
} // namespace OsViewBoundsObservationDetail
