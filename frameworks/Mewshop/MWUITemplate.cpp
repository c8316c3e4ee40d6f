#include "MWUITemplate.h"

#include <atomic>

namespace MWUITemplateDetail {
std::atomic<bool> made { false };
}

std::shared_ptr<MWUITemplate::Manager> MWUITemplate::manager()
{
    static auto* shared = new std::shared_ptr<Manager>([] {
        MWUITemplateDetail::made = true;
        return std::make_shared<Manager>();
    }());
    return *shared;
}

bool MWUITemplate::managerExists()
{
    return MWUITemplateDetail::made;
}
