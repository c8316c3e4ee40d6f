#include "ZCEpubNavMapParser.h"
#include "OsStringUtilities.h"

#include "ZCEpubOpfParser.h"
#include "ZCNavPoint.h"

#include <cctype>

namespace ZCEpubNavMapParserDetail {
} // namespace ZCEpubNavMapParserDetail

ZCEpubNavMapParser::ZCEpubNavMapParser(std::shared_ptr<ZCEpubOpfParser const> opf)
    : m_opf(std::move(opf))
{
}

ZCEpubNavMapParser::~ZCEpubNavMapParser() = default;

void ZCEpubNavMapParser::StartNode(std::string const& name, OsXMLAttributes const& attributes)
{
    if (!m_inNavMap) {
        if (doesNodeMatch(name, "navMap")) {
            m_current = ZCNavPoint::create();
            m_current->setRelativeHrefBase(RelativePathBase());
            m_root = m_current;
            m_inNavMap = true;
        }
        return;
    }
    if (doesNodeMatch(name, "navPoint")) {
        ++m_depth;
        auto node = ZCNavPoint::create();
        node->setRelativeHrefBase(RelativePathBase());
        node->setNavPointId(attributes.value("id"));
        if (m_current)
            m_current->addChild(node);
        m_current = node;
        if (!m_firstChapterId && doesAttributeMatch("class", "chapter", attributes)) {
            if (auto id = attributes.value("id"))
                m_firstChapterId = *id;
        }
        return;
    }
    if (doesNodeMatch(name, "content") && m_current) {
        auto src = attributes.value("src");
        if (src)
            m_current->setContentFile(*src);
        if (m_firstChapterId && !m_firstChapterHref && m_current->navPointId() == m_firstChapterId && src)
            m_firstChapterHref = *src;
    }
}

void ZCEpubNavMapParser::EndNode(std::string const& name, std::string const& text)
{
    if (!m_inNavMap)
        return;
    if (doesNodeMatch(name, "navPoint") && m_depth > 0) {
        auto closing = m_current;
        auto parent = closing ? closing->parent() : nullptr;
        if (parent)
            m_current = parent;
        if (closing && isUndesirableTocElement(*closing, nullptr, m_opf.get())) {
            if (!parent)
                m_current.reset();
            else
                parent->spliceOutChild(closing);
        }
        --m_depth;
    } else if (doesNodeMatch(name, "text") && m_current) {
        m_current->setContentName(text);
    } else if (doesNodeMatch(name, "navMap")) {
        m_inNavMap = false;
    }
}

bool ZCEpubNavMapParser::isUndesirableTocElement(ZCNavPoint const& node, ZCNavPoint const*, ZCEpubOpfParser const* opf)
{
    using namespace ZCEpubNavMapParserDetail;
    auto target = node.copyContentFileWithoutHash();
    if (!target)
        return false;
    if (opf && ((opf->tocPageHref() && *target == *opf->tocPageHref()) || (opf->coverHref() && *target == *opf->coverHref())))
        return true;
    auto const& name = node.contentName();
    if (!name || name->empty())
        return false;
    char first = (*name)[0];
    if (first == 'C' || first == 'c') {
        if (OsEqualsIgnoringASCIICase(*name, "Cover"))
            return true;
        if (OsEqualsIgnoringASCIICase(*name, "Contents")) {
            if (!m_tocPageHref)
                m_tocPageHref = node.contentFileIncludingHash();
            return true;
        }
        return false;
    }
    if (first == 'T' || first == 't') {
        if (OsEqualsIgnoringASCIICase(*name, "Table of Contents")) {
            m_tocPageHref = node.contentFileIncludingHash();
            return true;
        }
    }
    return false;
}
