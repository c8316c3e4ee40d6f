#include "PhysicalPageEntity.h"

#include "CFI.h"

std::shared_ptr<PhysicalPageEntity> PhysicalPageEntity::create(std::string href, std::string name)
{
    return std::shared_ptr<PhysicalPageEntity>(new PhysicalPageEntity(std::move(href), std::move(name)));
}

PhysicalPageEntity::PhysicalPageEntity(std::string href, std::string name)
    : m_href(std::move(href))
    , m_name(std::move(name))
{
}

bool PhysicalPageEntity::operator==(PhysicalPageEntity const& other) const
{
    return m_href == other.m_href && m_name == other.m_name;
}

std::string PhysicalPageEntity::description() const
{
    std::string text = "<PhysicalPageEntity>\n    href = ";
    appendRedactedCFI(text, m_href);
    text += "\n    name = ";
    appendRedactedCFI(text, m_name);
    return text;
}
