#include "OsViewContainerView.h"

#include "PageSnapshotLoader.h"

OsDeclView OsViewContainerView::body(OsDeclContext&) const
{
    auto content = contentView;
    return OsDeclViewRepresentable(
        "OsViewContainerView", [content] { return std::static_pointer_cast<OsView>(FrozenSnapshotView::make(content)); },
        [content](OsView& view) {
            auto& frozen = static_cast<FrozenSnapshotView&>(view);
            frozen.setChildView(content ? content->snapshotViewAfterScreenUpdates(false) : nullptr);
        },
        [content](OsDeclProposedSize) { return content ? content->frame().size : OsSize { 320, 480 }; });
}

OsDeclView osViewContainerView(std::shared_ptr<OsView> contentView)
{
    OsViewContainerView view;
    view.contentView = std::move(contentView);
    return OsDeclView(std::make_shared<OsViewContainerView const>(std::move(view)));
}
