#include "CurrentPageView.h"

#include "ActionMenuDataSource.h"
#include "OsDeclGraph.h"
#include "OsView.h"

OsDeclView CurrentPageView::body(OsDeclContext& context) const
{
    // Taken once, when the view is first built, and kept by its state.
    auto& snapshot = context.element().storage<std::shared_ptr<OsView>>();
    if (!snapshot && dataSource)
        snapshot = dataSource->snapshotView();
    auto view = snapshot;
    if (!view)
        return OsDeclEmpty();
    return OsDeclViewRepresentable("CurrentPageView", [view] { return view; }, {}, [view](OsDeclProposedSize p) {
        return p.replacingUnspecified(view->frame().size);
    });
}
