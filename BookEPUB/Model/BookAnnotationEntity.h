#pragma once

#include "DocumentAnnotationsEntity.h"
#include "OsObject.h"
#include "OsPublished.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The open book's annotations, one document collection per document ordinal
// (created by the annotation provider service; this never adds entries on
// its own). The map is observable like the document maps.
class BookAnnotationEntity : public OsObject {
public:
    using DocumentAnnotations = std::map<int64_t, std::shared_ptr<DocumentAnnotationsEntity>>;

    static std::shared_ptr<BookAnnotationEntity> create(std::string assetID);

    std::string const& assetID() const { return m_assetID; }
    DocumentAnnotations documentAnnotations() const { return m_documentAnnotations.value(); }
    void setDocumentAnnotations(DocumentAnnotations annotations) { m_documentAnnotations.set(std::move(annotations)); }
    template<class F> void modifyDocumentAnnotations(F&& change) { m_documentAnnotations.modify(std::forward<F>(change)); }
    OsPublisher<DocumentAnnotations> documentAnnotationsPublisher() const { return m_documentAnnotations.publisher(); }

    // Computed on every read over all documents.
    int64_t totalBookmarks() const;
    int64_t totalHighlights() const;
    // Highlights that carry a note (bookmarks never count).
    int64_t totalNotes() const;

    std::shared_ptr<DocumentAnnotationsEntity> documentAnnotationsEntityFor(int64_t documentOrdinal) const;
    // The document holding the ID as a bookmark or a highlight; no preference
    // is defined among documents.
    std::shared_ptr<DocumentAnnotationsEntity> documentAnnotationsEntityContaining(std::string const& uniqueID) const;

    // The asset ID unredacted, then each document's description.
    std::string debugDescription() const;

protected:
    explicit BookAnnotationEntity(std::string assetID) : m_assetID(std::move(assetID)) { }

private:
    std::string m_assetID;
    OsPublished<DocumentAnnotations> m_documentAnnotations;
};
