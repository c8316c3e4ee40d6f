#include "DocumentAnnotationsEntity.h"

std::shared_ptr<DocumentAnnotationsEntity> DocumentAnnotationsEntity::create(int64_t documentOrdinal)
{
    return std::shared_ptr<DocumentAnnotationsEntity>(new DocumentAnnotationsEntity(documentOrdinal));
}

OsDate DocumentAnnotationsEntity::latestModifiedAnnotationDate() const
{
    OsDate latest = OsDate::distantPast();
    for (auto const& [id, bookmark] : bookmarks()) {
        if (bookmark->modificationDate() > latest)
            latest = bookmark->modificationDate();
    }
    for (auto const& [id, highlight] : highlights()) {
        if (highlight->modificationDate() > latest)
            latest = highlight->modificationDate();
    }
    return latest;
}

std::shared_ptr<AnnotationEntity> DocumentAnnotationsEntity::bookmarkFor(std::string const& uniqueID) const
{
    auto all = bookmarks();
    auto it = all.find(uniqueID);
    return it == all.end() ? nullptr : it->second;
}

std::shared_ptr<HighlightAnnotationEntity> DocumentAnnotationsEntity::highlightFor(std::string const& uniqueID) const
{
    auto all = highlights();
    auto it = all.find(uniqueID);
    return it == all.end() ? nullptr : it->second;
}

std::string DocumentAnnotationsEntity::debugDescription() const
{
    std::string text = "DocumentAnnotationsEntity ordinal: " + std::to_string(m_documentOrdinal) + "\n";
    auto allBookmarks = bookmarks();
    if (allBookmarks.empty()) {
        text += "  No Bookmarks.\n";
    } else {
        text += "  Bookmarks:\n";
        for (auto const& [id, bookmark] : allBookmarks)
            text += bookmark->debugDescription();
        text += "\n";
    }
    auto allHighlights = highlights();
    if (allHighlights.empty()) {
        text += "  No Highlights.\n";
    } else {
        text += "  Highlights:\n";
        for (auto const& [id, highlight] : allHighlights)
            text += highlight->debugDescription();
        text += "\n";
    }
    return text;
}
