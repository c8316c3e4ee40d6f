#include "ZCNavPoint.h"

#include "ZCEpubXmlParseHandler.h"

#include <algorithm>

std::shared_ptr<ZCNavPoint> ZCNavPoint::create()
{
    return std::shared_ptr<ZCNavPoint>(new ZCNavPoint());
}

void ZCNavPoint::setContentFile(std::optional<std::string_view> href)
{
    if (!href)
        m_contentFile.reset();
    else
        m_contentFile = ZCEpubXmlParseHandler::createHrefString(*href);
}

std::optional<std::string> ZCNavPoint::copyContentFileWithoutHash() const
{
    if (!m_contentFile)
        return std::nullopt;
    return ZCEpubXmlParseHandler::copyHrefStrippingHash(*m_contentFile);
}

void ZCNavPoint::addChild(std::shared_ptr<ZCNavPoint> child)
{
    if (!child)
        return;
    child->m_parent = std::static_pointer_cast<ZCNavPoint>(shared_from_this());
    m_children.push_back(std::move(child));
}

std::shared_ptr<ZCNavPoint> ZCNavPoint::childAtIndex(size_t index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

void ZCNavPoint::removeChild(ZCNavPoint const* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [child](auto const& c) { return c.get() == child; });
    if (it != m_children.end())
        m_children.erase(it);
}

void ZCNavPoint::spliceOutChild(std::shared_ptr<ZCNavPoint> const& child)
{
    if (!child)
        return;
    auto keepAlive = child;
    removeChild(child.get());
    auto grandchildren = std::move(keepAlive->m_children);
    keepAlive->m_children.clear();
    for (auto& grandchild : grandchildren)
        addChild(std::move(grandchild));
}
