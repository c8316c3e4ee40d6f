#include "MWUIStoreServices.h"

std::shared_ptr<MWUIStoreServices> MWUIStoreServices::sharedInstance()
{
    static auto* shared = new std::shared_ptr<MWUIStoreServices>(new MWUIStoreServices);
    return *shared;
}
