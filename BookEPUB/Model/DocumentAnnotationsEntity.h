#pragma once

#include "AnnotationEntity.h"
#include "HighlightAnnotationEntity.h"
#include "OsAnyCancellable.h"
#include "OsObject.h"
#include "OsPublished.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

// The bookmarks and highlights of one spine document of the open book, keyed
// by unique ID, plus the serialised records of annotations that cannot be
// placed yet (their location is empty or unknown). Each map is observable:
// every assignment, and every in-place change of one entry, emits the whole
// new map once before it is stored. Changing an annotation object held in a
// map does not emit on the collection.
class DocumentAnnotationsEntity : public OsObject {
public:
    using Bookmarks = std::map<std::string, std::shared_ptr<AnnotationEntity>>;
    using Highlights = std::map<std::string, std::shared_ptr<HighlightAnnotationEntity>>;
    using SerializedAnnotations = std::map<std::string, OsDictionary>;

    static std::shared_ptr<DocumentAnnotationsEntity> create(int64_t documentOrdinal);

    int64_t documentOrdinal() const { return m_documentOrdinal; }

    // Reads give a copy of the map whose values are the shared objects.
    Bookmarks bookmarks() const { return m_bookmarks.value(); }
    void setBookmarks(Bookmarks bookmarks) { m_bookmarks.set(std::move(bookmarks)); }
    template<class F> void modifyBookmarks(F&& change) { m_bookmarks.modify(std::forward<F>(change)); }
    OsPublisher<Bookmarks> bookmarksPublisher() const { return m_bookmarks.publisher(); }

    Highlights highlights() const { return m_highlights.value(); }
    void setHighlights(Highlights highlights) { m_highlights.set(std::move(highlights)); }
    template<class F> void modifyHighlights(F&& change) { m_highlights.modify(std::forward<F>(change)); }
    OsPublisher<Highlights> highlightsPublisher() const { return m_highlights.publisher(); }

    SerializedAnnotations serializedUpgradeAnnotations() const { return m_serializedUpgradeAnnotations.value(); }
    void setSerializedUpgradeAnnotations(SerializedAnnotations a) { m_serializedUpgradeAnnotations.set(std::move(a)); }
    template<class F> void modifySerializedUpgradeAnnotations(F&& change) { m_serializedUpgradeAnnotations.modify(std::forward<F>(change)); }
    OsPublisher<SerializedAnnotations> serializedUpgradeAnnotationsPublisher() const { return m_serializedUpgradeAnnotations.publisher(); }

    // Subscriptions whose life is bound to this collection.
    std::set<OsAnyCancellable>& cancellables() { return m_cancellables; }
    void setCancellables(std::set<OsAnyCancellable> cancellables) { m_cancellables = std::move(cancellables); }

    // The latest modification date of the bookmarks and highlights; the
    // distant past without any.
    OsDate latestModifiedAnnotationDate() const;
    std::shared_ptr<AnnotationEntity> bookmarkFor(std::string const& uniqueID) const;
    std::shared_ptr<HighlightAnnotationEntity> highlightFor(std::string const& uniqueID) const;

    std::string debugDescription() const;

protected:
    explicit DocumentAnnotationsEntity(int64_t documentOrdinal) : m_documentOrdinal(documentOrdinal) { }

private:
    int64_t m_documentOrdinal;
    OsPublished<Bookmarks> m_bookmarks;
    OsPublished<Highlights> m_highlights;
    OsPublished<SerializedAnnotations> m_serializedUpgradeAnnotations;
    std::set<OsAnyCancellable> m_cancellables;
};
