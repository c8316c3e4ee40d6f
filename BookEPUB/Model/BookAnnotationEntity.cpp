#include "BookAnnotationEntity.h"

std::shared_ptr<BookAnnotationEntity> BookAnnotationEntity::create(std::string assetID)
{
    return std::shared_ptr<BookAnnotationEntity>(new BookAnnotationEntity(std::move(assetID)));
}

int64_t BookAnnotationEntity::totalBookmarks() const
{
    int64_t total = 0;
    for (auto const& [ordinal, document] : documentAnnotations())
        total += int64_t(document->bookmarks().size());
    return total;
}

int64_t BookAnnotationEntity::totalHighlights() const
{
    int64_t total = 0;
    for (auto const& [ordinal, document] : documentAnnotations())
        total += int64_t(document->highlights().size());
    return total;
}

int64_t BookAnnotationEntity::totalNotes() const
{
    int64_t total = 0;
    for (auto const& [ordinal, document] : documentAnnotations()) {
        for (auto const& [id, highlight] : document->highlights()) {
            if (highlight->hasNoteText())
                ++total;
        }
    }
    return total;
}

std::shared_ptr<DocumentAnnotationsEntity> BookAnnotationEntity::documentAnnotationsEntityFor(int64_t documentOrdinal) const
{
    auto all = documentAnnotations();
    auto it = all.find(documentOrdinal);
    return it == all.end() ? nullptr : it->second;
}

std::shared_ptr<DocumentAnnotationsEntity> BookAnnotationEntity::documentAnnotationsEntityContaining(std::string const& uniqueID) const
{
    for (auto const& [ordinal, document] : documentAnnotations()) {
        if (document->bookmarkFor(uniqueID) || document->highlightFor(uniqueID))
            return document;
    }
    return nullptr;
}

std::string BookAnnotationEntity::debugDescription() const
{
    std::string text = "Book Annotations for assetID: " + m_assetID + "\n";
    for (auto const& [ordinal, document] : documentAnnotations())
        text += document->debugDescription();
    return text;
}
