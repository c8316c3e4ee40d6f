#include "ZCEpubPageListParser.h"

#include "ZCEpubOpfParser.h"
#include "ZCNavPoint.h"

ZCEpubPageListParser::ZCEpubPageListParser(std::shared_ptr<ZCEpubOpfParser const> opf)
    : m_opf(std::move(opf))
{
}

ZCEpubPageListParser::~ZCEpubPageListParser() = default;

void ZCEpubPageListParser::StartNode(std::string const& name, OsXMLAttributes const& attributes)
{
    if (!m_inPageList) {
        if (doesNodeMatch(name, "pageList")) {
            m_current = ZCNavPoint::create();
            m_current->setRelativeHrefBase(RelativePathBase());
            m_root = m_current;
            m_inPageList = true;
        }
        return;
    }
    if (!m_current)
        return;
    if (doesNodeMatch(name, "pageTarget")) {
        ++m_depth;
        auto node = ZCNavPoint::create();
        node->setRelativeHrefBase(RelativePathBase());
        node->setNavPointId(attributes.value("id"));
        if (auto type = attributes.value("type"))
            node->setNavPointType(*type);
        if (auto value = attributes.value("value"))
            node->setNavPointValue(*value);
        m_current->addChild(node);
        m_current = node;
    } else if (doesNodeMatch(name, "content")) {
        auto src = attributes.value("src");
        if (src && !copyHrefStrippingHash(*src).empty())
            m_current->setContentFile(*src);
    }
}

void ZCEpubPageListParser::EndNode(std::string const& name, std::string const& text)
{
    if (!m_inPageList || !m_current)
        return;
    if (doesNodeMatch(name, "pageList")) {
        m_inPageList = false;
    } else if (doesNodeMatch(name, "pageTarget") && m_depth > 0) {
        --m_depth;
        auto closing = m_current;
        auto parent = closing->parent();
        if (parent)
            m_current = parent;
        bool hasTarget = closing->contentFile() && !closing->contentFile()->empty();
        if (!hasTarget) {
            if (!parent)
                m_current.reset();
            else
                parent->spliceOutChild(closing);
        }
    } else if (doesNodeMatch(name, "text") && !text.empty()) {
        m_current->setContentName(text);
    }
}
