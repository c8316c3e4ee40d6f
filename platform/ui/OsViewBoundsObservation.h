#pragma once

#include "OsGeometry.h"

#include <functional>
#include <memory>

class OsView;

// Watches a view's bounds: the handler runs after each change (never for the
// value at the time observation starts) until the observation is invalidated
// or destroyed, or the view goes. Main thread only.
class OsViewBoundsObservation {
public:
    using Handler = std::function<void(OsView&, OsRect oldBounds)>;
    static std::shared_ptr<OsViewBoundsObservation> observe(std::shared_ptr<OsView> const&, Handler);
    ~OsViewBoundsObservation();
    void invalidate();
    bool isValid() const { return m_view != nullptr; }

private:
    OsViewBoundsObservation(OsView*, Handler);
    friend struct OsViewBoundsObservationRegistry;
    OsView* m_view;
    Handler m_handler;
};

namespace OsViewBoundsObservationDetail {
// Called by the view itself.
void boundsChanged(OsView&, OsRect oldBounds);
void viewDestroyed(OsView*);
}
