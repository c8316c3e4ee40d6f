#pragma once

#include "BookmarkAnnotationDetailEntity.h"
#include "HighlightAnnotationDetailEntity.h"
#include "OsObject.h"
#include "OsPublished.h"

#include <map>
#include <memory>
#include <string>

// The detail objects of one spine document, keyed by unique ID, in two
// observable maps.
class DocumentAnnotationDetailsEntity : public OsObject {
public:
    using BookmarkDetails = std::map<std::string, std::shared_ptr<BookmarkAnnotationDetailEntity>>;
    using HighlightDetails = std::map<std::string, std::shared_ptr<HighlightAnnotationDetailEntity>>;

    static std::shared_ptr<DocumentAnnotationDetailsEntity> create(int64_t documentOrdinal);

    int64_t documentOrdinal() const { return m_documentOrdinal; }

    BookmarkDetails bookmarkDetails() const { return m_bookmarkDetails.value(); }
    void setBookmarkDetails(BookmarkDetails details) { m_bookmarkDetails.set(std::move(details)); }
    OsPublisher<BookmarkDetails> bookmarkDetailsPublisher() const { return m_bookmarkDetails.publisher(); }
    HighlightDetails highlightDetails() const { return m_highlightDetails.value(); }
    void setHighlightDetails(HighlightDetails details) { m_highlightDetails.set(std::move(details)); }
    OsPublisher<HighlightDetails> highlightDetailsPublisher() const { return m_highlightDetails.publisher(); }

    std::shared_ptr<BookmarkAnnotationDetailEntity> bookmarkDetailFor(std::string const& uniqueID) const;
    std::shared_ptr<HighlightAnnotationDetailEntity> highlightDetailFor(std::string const& uniqueID) const;

protected:
    explicit DocumentAnnotationDetailsEntity(int64_t documentOrdinal) : m_documentOrdinal(documentOrdinal) { }

private:
    int64_t m_documentOrdinal;
    OsPublished<BookmarkDetails> m_bookmarkDetails;
    OsPublished<HighlightDetails> m_highlightDetails;
};
