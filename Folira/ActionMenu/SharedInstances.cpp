#include "SharedInstances.h"

#include "WidgetDataCacheManager.h"

std::shared_ptr<WidgetDataCacheManaging> const& widgetDataCacheManager()
{
    static auto const* instance = new std::shared_ptr<WidgetDataCacheManaging>(WidgetDataCacheManager::create());
    return *instance;
}
