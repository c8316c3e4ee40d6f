#include "ZCEpub3NavParser.h"

#include "ZCNavPoint.h"

namespace ZCEpub3NavParserDetail {
// Labels reach the reader as HTML; text and attribute values are escaped so
// that a label can never become live markup.
void appendEscaped(std::string& html, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '&': html += "&amp;"; break;
        case '<': html += "&lt;"; break;
        case '>': html += "&gt;"; break;
        case '"': html += "&quot;"; break;
        default: html += c; break;
        }
    }
}

constexpr std::string_view landmarkFirstChapterTypes[] = { "bodymatter", "acknowledgements", "dedication", "epigraph",
    "foreword", "preface", "introduction", "frontmatter" };
} // namespace ZCEpub3NavParserDetail

ZCEpub3NavParser::ZCEpub3NavParser() = default;
ZCEpub3NavParser::~ZCEpub3NavParser() = default;

std::optional<std::string> ZCEpub3NavParser::copyFirstChapterHref() const
{
    return m_firstChapterHref ? m_firstChapterHref : m_firstContentsHref;
}

int32_t ZCEpub3NavParser::firstChapterQuality() const
{
    return (m_firstChapterHref || m_firstContentsHref) ? 9 : 0;
}

std::string ZCEpub3NavParser::copyTocCfi() const
{
    std::string cfi = "epubcfi(!";
    for (size_t i = 0; i + 1 < m_steps.size(); ++i) {
        cfi.push_back('/');
        cfi.append(std::to_string(m_steps[i]));
    }
    if (!m_steps.empty()) {
        int32_t last = m_steps.back();
        cfi.append(",/");
        cfi.append(std::to_string(last));
        cfi.append("/1,/");
        cfi.append(std::to_string(last + 1));
    }
    cfi.push_back(')');
    return cfi;
}

std::string ZCEpub3NavParser::copyNewId()
{
    std::string id = "-folira-toc-id-" + std::to_string(m_idCounter++);
    std::string cfi = copyTocCfi();
    if (!m_cfiToId.contains(cfi))
        m_cfiToId.set(cfi, id);
    return id;
}

void ZCEpub3NavParser::resetHeadNavPoint()
{
    m_head[m_navType].reset();
    m_root[m_navType].reset();
}

void ZCEpub3NavParser::pushDownOneLevel(OsXMLAttributes const& attributes)
{
    auto node = ZCNavPoint::create();
    node->setRelativeHrefBase(RelativePathBase());
    node->setNavPointId(attributes.value("id"));
    auto& current = m_head[m_navType];
    if (current)
        current->addChild(node);
    current = node;
}

void ZCEpub3NavParser::popUpOneLevel()
{
    auto& current = m_head[m_navType];
    if (!current)
        return;
    auto closing = current;
    auto parent = closing->parent();
    if (!parent)
        return;
    current = parent;
    if (!closing->contentFile())
        parent->spliceOutChild(closing);
}

void ZCEpub3NavParser::movePendingText()
{
    std::string const& pending = foundText();
    if (pending.empty())
        return;
    m_accumulatedText += pending;
    ZCEpub3NavParserDetail::appendEscaped(m_accumulatedHTML, pending);
    clearFoundText();
}

void ZCEpub3NavParser::StartElement(std::string const& name, OsXMLAttributes const& attributes)
{
    if (m_rubyDepth > 0 && m_navType != None && (doesNodeMatch(name, "rb") || doesNodeMatch(name, "rc")))
        movePendingText();
    ZCEpubXmlParseHandler::StartElement(name, attributes);
    if (!doesNodeMatch(name, "html")) {
        m_steps.push_back(m_currentStep + 2);
        m_currentStep = 0;
    }
    if (m_navType == None) {
        if (doesNodeMatch(name, "nav")) {
            auto type = attributes.value("epub:type");
            if (type == "toc")
                m_navType = Toc;
            else if (type == "landmarks")
                m_navType = Landmarks;
            else if (type == "page-list")
                m_navType = PageList;
            if (m_navType != None)
                resetHeadNavPoint();
        } else if (doesNodeMatch(name, "title")) {
            m_accumulatedText.clear();
            m_accumulatedHTML.clear();
        }
        return;
    }
    startInNav(name, attributes);
}

void ZCEpub3NavParser::startInNav(std::string const& name, OsXMLAttributes const& attributes)
{
    using namespace ZCEpub3NavParserDetail;
    auto& current = m_head[m_navType];
    if (doesNodeMatch(name, "ol")) {
        if (!current) {
            current = ZCNavPoint::create();
            current->setRelativeHrefBase(RelativePathBase());
            m_root[m_navType] = current;
        }
    } else if (doesNodeMatch(name, "li")) {
        m_accumulatedText.clear();
        m_accumulatedHTML.clear();
        m_labelHasMarkup = false;
        pushDownOneLevel(attributes);
    } else if (doesNodeMatch(name, "span")) {
        m_labelHasMarkup = true;
        std::string id = copyNewId();
        m_accumulatedHTML += "<span id=\"";
        appendEscaped(m_accumulatedHTML, id);
        m_accumulatedHTML += "\">";
    } else if (doesNodeMatch(name, "img")) {
        auto cls = attributes.value("class");
        auto src = attributes.value("src");
        if (cls && src && (*cls == "gaiji" || *cls == "gaiji-wide")) {
            m_labelHasMarkup = true;
            m_accumulatedHTML += "<img src=\"";
            appendEscaped(m_accumulatedHTML, *src);
            m_accumulatedHTML += "\"/>";
        }
    } else if (doesNodeMatch(name, "ruby")) {
        ++m_rubyDepth;
        m_labelHasMarkup = true;
        m_accumulatedHTML += "<ruby>";
    } else if (m_rubyDepth > 0 && doesNodeMatch(name, "rt")) {
        m_accumulatedHTML += "<rt>";
    } else if (doesNodeMatch(name, "a")) {
        m_accumulatedText.clear();
        m_accumulatedHTML.clear();
        auto href = attributes.value("href");
        auto type = attributes.value("epub:type");
        if (current) {
            if (href)
                current->setContentFile(*href);
            else
                current->setContentFile(std::nullopt);
            current->setNavPointType(type);
        }
        if (!href)
            return;
        if (m_navType == Toc) {
            if (!m_firstContentsHref)
                m_firstContentsHref = *href;
        } else if (m_navType == Landmarks && type) {
            if (type->find("reader-start-page") != std::string::npos) {
                m_readerStartPageHref = *href;
                m_firstChapterHref = *href;
            } else if (!m_firstChapterHref) {
                for (auto candidate : landmarkFirstChapterTypes) {
                    if (*type == candidate) {
                        m_firstChapterHref = *href;
                        break;
                    }
                }
            }
        }
    }
}

void ZCEpub3NavParser::FoundText(std::string_view text)
{
    ZCEpubXmlParseHandler::FoundText(text);
    if (m_rubyDepth == 0) {
        movePendingText();
        return;
    }
    std::string const* innermost = CurrentNodeName();
    if (innermost && doesNodeMatch(*innermost, "ruby")) {
        movePendingText();
    } else if (innermost && doesNodeMatch(*innermost, "rt")) {
        ZCEpub3NavParserDetail::appendEscaped(m_accumulatedHTML, foundText());
        clearFoundText();
    }
}

void ZCEpub3NavParser::EndElement(std::string const& name)
{
    if (m_navType != None)
        endInNav(name);
    else if (doesNodeMatch(name, "title"))
        m_tocTitle = m_accumulatedText;
    ZCEpubXmlParseHandler::EndElement(name);
    if (!m_steps.empty() && !doesNodeMatch(name, "html")) {
        m_currentStep = m_steps.back();
        m_steps.pop_back();
    }
}

void ZCEpub3NavParser::endInNav(std::string const& name)
{
    using namespace ZCEpub3NavParserDetail;
    if (doesNodeMatch(name, "nav")) {
        m_navType = None;
    } else if (doesNodeMatch(name, "span")) {
        movePendingText();
        m_accumulatedHTML += "</span>";
    } else if (m_rubyDepth > 0 && (doesNodeMatch(name, "rbc") || doesNodeMatch(name, "rb"))) {
        movePendingText();
    } else if (m_rubyDepth > 0 && doesNodeMatch(name, "ruby")) {
        movePendingText();
        m_accumulatedHTML += "</ruby>";
        --m_rubyDepth;
    } else if (m_rubyDepth > 0 && doesNodeMatch(name, "rt")) {
        m_accumulatedHTML += "</rt>";
    } else if (doesNodeMatch(name, "a")) {
        auto& current = m_head[m_navType];
        if (current) {
            if (!m_accumulatedText.empty()) {
                current->setContentName(m_accumulatedText);
                m_accumulatedText.clear();
            } else if (!foundText().empty()) {
                current->setContentName(foundText());
            }
            if (m_labelHasMarkup) {
                if (!m_accumulatedHTML.empty()) {
                    current->setContentHTML(m_accumulatedHTML);
                    m_accumulatedHTML.clear();
                } else if (!foundText().empty()) {
                    std::string html;
                    appendEscaped(html, foundText());
                    current->setContentHTML(html);
                }
            }
        }
        m_labelHasMarkup = false;
    } else if (doesNodeMatch(name, "li")) {
        popUpOneLevel();
    } else if (doesNodeMatch(name, "ol")) {
        auto& current = m_head[m_navType];
        if (current && current->parent())
            popUpOneLevel();
    }
}
