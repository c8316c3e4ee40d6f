#pragma once

#include "OsDeclView.h"

#include <memory>

class OsView;

// A frozen picture of a platform view inside a declarative view: made at
// the content view's size and corner rounding, its picture taken anew (not
// waiting for pending screen updates) on every update. Without a content
// view, or when no picture can be taken, it shows nothing.
struct OsViewContainerView : OsDeclComponentOf<OsViewContainerView> {
    std::shared_ptr<OsView> contentView;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView osViewContainerView(std::shared_ptr<OsView> contentView);
