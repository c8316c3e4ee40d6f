#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

// A store item as the store's pages describe it; what travels with a store
// item dragged out of a page.
class MWUIItemDescription : public OsObject {
public:
    static std::shared_ptr<MWUIItemDescription> create(std::string storeID)
    {
        auto description = std::shared_ptr<MWUIItemDescription>(new MWUIItemDescription);
        description->m_storeID = std::move(storeID);
        return description;
    }
    std::string const& storeID() const { return m_storeID; }
    std::string className() const override { return "MWUIItemDescription"; }

private:
    MWUIItemDescription() = default;
    std::string m_storeID;
};
