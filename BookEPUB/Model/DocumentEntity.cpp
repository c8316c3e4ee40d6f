#include "DocumentEntity.h"

#include "CFI.h"

#include <ostream>

std::shared_ptr<DocumentEntity> DocumentEntity::create(std::string href, int64_t ordinal, bool nonLinear,
    std::string manifestId, int64_t fileSize, std::string mime)
{
    return std::shared_ptr<DocumentEntity>(
        new DocumentEntity(std::move(href), ordinal, nonLinear, std::move(manifestId), fileSize, std::move(mime)));
}

DocumentEntity::DocumentEntity(std::string href, int64_t ordinal, bool nonLinear, std::string manifestId,
    int64_t fileSize, std::string mime)
    : m_href(std::move(href))
    , m_ordinal(ordinal)
    , m_manifestId(std::move(manifestId))
    , m_fileSize(fileSize)
    , m_mime(std::move(mime))
    , m_nonLinear(nonLinear)
{
}

bool DocumentEntity::isLinear() const
{
    if (m_ordinal == -1)
        return false;
    return !m_nonLinear;
}

std::string DocumentEntity::textDescription() const
{
    std::string text = "ordinal: " + std::to_string(m_ordinal) + "\nmanifestId: ";
    appendRedactedCFI(text, m_manifestId);
    text += "\nhref: ";
    appendRedactedCFI(text, m_href);
    text += "\nmime: ";
    appendRedactedCFI(text, m_mime);
    text += "\nfileSize: " + std::to_string(m_fileSize);
    text += m_nonLinear ? "\nnonLinear: true" : "\nnonLinear: false";
    return text;
}

std::ostream& operator<<(std::ostream& out, DocumentEntity const& document)
{
    return out << document.textDescription();
}
