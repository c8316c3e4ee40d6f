#include "SCAStore.h"

std::shared_ptr<SCAStore> SCAStore::sharedInstance()
{
    static auto* shared = new std::shared_ptr<SCAStore>(new SCAStore);
    return *shared;
}
