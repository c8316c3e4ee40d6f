#pragma once

#include "OsDeclView.h"

#include <memory>

class ActionMenuDataSource;

// The page shown now, as the data source's snapshot taken when the view is
// first shown; later updates change nothing.
struct CurrentPageView : OsDeclComponent {
    std::shared_ptr<ActionMenuDataSource> dataSource;

    OsDeclView body(OsDeclContext&) const override;
};
