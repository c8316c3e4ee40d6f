#pragma once

#include "OsObject.h"

#include <memory>
#include <string>

// One marker of the print edition's page list: a page name and the href
// where that page begins.
class PhysicalPageEntity : public OsObject {
public:
    static std::shared_ptr<PhysicalPageEntity> create(std::string href, std::string name);

    std::string const& href() const { return m_href; }
    std::string const& name() const { return m_name; }

    // Equal href and equal name.
    bool operator==(PhysicalPageEntity const&) const;

    // "<PhysicalPageEntity>\n    href = ...\n    name = ...".
    virtual std::string description() const;

protected:
    PhysicalPageEntity(std::string href, std::string name);

private:
    std::string m_href;
    std::string m_name;
};
