#include "HXAnnotationSyncManager.h"

std::shared_ptr<HXAnnotationSyncManager> HXAnnotationSyncManager::sharedInstance()
{
    static auto* shared = new std::shared_ptr<HXAnnotationSyncManager>(new HXAnnotationSyncManager);
    return *shared;
}
