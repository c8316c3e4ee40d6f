#include "ChapterEntity.h"

#include "CFI.h"

std::shared_ptr<ChapterEntity> ChapterEntity::create(std::string href, std::string name, int64_t indentationLevel,
    int64_t absoluteOrder)
{
    return std::shared_ptr<ChapterEntity>(new ChapterEntity(std::move(href), std::move(name), indentationLevel, absoluteOrder));
}

ChapterEntity::ChapterEntity(std::string href, std::string name, int64_t indentationLevel, int64_t absoluteOrder)
    : m_href(std::move(href))
    , m_name(std::move(name))
    , m_indentationLevel(indentationLevel)
    , m_absoluteOrder(absoluteOrder)
{
}

std::string ChapterEntity::description() const
{
    std::string text = "<ChapterEntity>\n    href = ";
    appendRedactedCFI(text, m_href);
    text += "\n    name = ";
    appendRedactedCFI(text, m_name);
    text += "\n    indentationLevel = " + std::to_string(m_indentationLevel);
    text += "\n    absoluteOrder = " + std::to_string(m_absoluteOrder);
    return text;
}
