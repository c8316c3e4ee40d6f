#pragma once

#include <memory>

class WidgetDataCacheManaging;

// The main program's one widget cover cache, made on first use from any
// thread and never replaced.
std::shared_ptr<WidgetDataCacheManaging> const& widgetDataCacheManager();
