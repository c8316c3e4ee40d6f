#include "OsItemProvider.h"

void OsItemProvider::registerDataRepresentation(std::string typeIdentifier, DataLoadHandler handler)
{
    std::lock_guard lock(m_lock);
    m_representations.push_back({ std::move(typeIdentifier), std::nullopt, false, std::move(handler) });
}

bool OsItemProvider::loadDataRepresentation(std::string const& typeIdentifier, DataLoadCompletion completion)
{
    DataLoadHandler handler;
    {
        std::lock_guard lock(m_lock);
        for (auto const& representation : m_representations) {
            if (representation.typeIdentifier == typeIdentifier && representation.dataLoadHandler) {
                handler = representation.dataLoadHandler;
                break;
            }
        }
    }
    if (!handler)
        return false;
    handler(std::move(completion));
    return true;
}
