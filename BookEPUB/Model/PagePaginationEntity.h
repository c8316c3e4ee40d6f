#pragma once

#include "AnchorPaginationEntityReference.h"
#include "BookmarkPaginationEntityReference.h"
#include "ExpandableContentPaginationEntityReference.h"
#include "HighlightPaginationEntityReference.h"
#include "HistoryPaginationEntityReference.h"
#include "MediaElementPaginationEntityReference.h"
#include "OsObject.h"
#include "RelativeValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One page of one paginated spine document: its rectangle in the document's
// laid-out content, references to the elements on it, and the physical page
// names that begin on it. Compared by identity.
//
// Coded form: "pageOffset", "pageRect", then "firstPhysicalPageName" and
// "lastPhysicalPageName" when present. The reference lists are not written;
// the document rebuilds them from its element entities.
class PagePaginationEntity : public OsObject {
public:
    template<class Reference> using ReferenceList = std::vector<std::shared_ptr<Reference>>;

    static std::shared_ptr<PagePaginationEntity> create(int64_t pageOffset, DocumentRelativeRect pageRect,
        ReferenceList<HighlightPaginationEntityReference> highlightPaginationEntityReferences = {},
        ReferenceList<BookmarkPaginationEntityReference> bookmarkEntityReferences = {},
        ReferenceList<AnchorPaginationEntityReference> anchorEntityReferences = {},
        ReferenceList<MediaElementPaginationEntityReference> mediaEntityReferences = {},
        ReferenceList<ExpandableContentPaginationEntityReference> expandableEntityReferences = {},
        ReferenceList<HistoryPaginationEntityReference> historyEntityReferences = {},
        std::optional<std::string> firstPhysicalPageName = std::nullopt,
        std::optional<std::string> lastPhysicalPageName = std::nullopt);
    static OsResult<std::shared_ptr<PagePaginationEntity>> decode(OsDecoder&);
    void encode(OsEncoder&) const;

    // The page's index within its document, from 0.
    int64_t pageOffset() const { return m_pageOffset; }
    DocumentRelativeRect const& pageRect() const { return m_pageRect; }

    ReferenceList<HighlightPaginationEntityReference> const& highlightPaginationEntityReferences() const { return m_highlightPaginationEntityReferences; }
    void setHighlightPaginationEntityReferences(ReferenceList<HighlightPaginationEntityReference> v) { m_highlightPaginationEntityReferences = std::move(v); }
    ReferenceList<BookmarkPaginationEntityReference> const& bookmarkEntityReferences() const { return m_bookmarkEntityReferences; }
    void setBookmarkEntityReferences(ReferenceList<BookmarkPaginationEntityReference> v) { m_bookmarkEntityReferences = std::move(v); }
    ReferenceList<AnchorPaginationEntityReference> const& anchorEntityReferences() const { return m_anchorEntityReferences; }
    void setAnchorEntityReferences(ReferenceList<AnchorPaginationEntityReference> v) { m_anchorEntityReferences = std::move(v); }
    ReferenceList<MediaElementPaginationEntityReference> const& mediaEntityReferences() const { return m_mediaEntityReferences; }
    void setMediaEntityReferences(ReferenceList<MediaElementPaginationEntityReference> v) { m_mediaEntityReferences = std::move(v); }
    ReferenceList<ExpandableContentPaginationEntityReference> const& expandableEntityReferences() const { return m_expandableEntityReferences; }
    void setExpandableEntityReferences(ReferenceList<ExpandableContentPaginationEntityReference> v) { m_expandableEntityReferences = std::move(v); }
    ReferenceList<HistoryPaginationEntityReference> const& historyEntityReferences() const { return m_historyEntityReferences; }
    void setHistoryEntityReferences(ReferenceList<HistoryPaginationEntityReference> v) { m_historyEntityReferences = std::move(v); }

    std::optional<std::string> const& firstPhysicalPageName() const { return m_firstPhysicalPageName; }
    void setFirstPhysicalPageName(std::optional<std::string> name) { m_firstPhysicalPageName = std::move(name); }
    std::optional<std::string> const& lastPhysicalPageName() const { return m_lastPhysicalPageName; }
    void setLastPhysicalPageName(std::optional<std::string> name) { m_lastPhysicalPageName = std::move(name); }

    // The first name recorded stays first; later ones replace the last name.
    void addPhysicalPageName(std::string name);
    // The last name when present, else the first.
    std::optional<std::string> latestPhysicalPageName() const;

    // Emptying and appending (duplicates are kept) the reference lists.
    void removeAllHighlightReferences() { m_highlightPaginationEntityReferences.clear(); }
    void addHighlightReference(std::shared_ptr<HighlightPaginationEntityReference> r) { m_highlightPaginationEntityReferences.push_back(std::move(r)); }
    void removeAllBookmarkReferences() { m_bookmarkEntityReferences.clear(); }
    void addBookmarkReference(std::shared_ptr<BookmarkPaginationEntityReference> r) { m_bookmarkEntityReferences.push_back(std::move(r)); }
    void removeAllAnchorReferences() { m_anchorEntityReferences.clear(); }
    void addAnchorReference(std::shared_ptr<AnchorPaginationEntityReference> r) { m_anchorEntityReferences.push_back(std::move(r)); }
    void removeAllMediaReferences() { m_mediaEntityReferences.clear(); }
    void addMediaReference(std::shared_ptr<MediaElementPaginationEntityReference> r) { m_mediaEntityReferences.push_back(std::move(r)); }
    void removeAllExpandableReferences() { m_expandableEntityReferences.clear(); }
    void addExpandableReference(std::shared_ptr<ExpandableContentPaginationEntityReference> r) { m_expandableEntityReferences.push_back(std::move(r)); }
    void removeAllHistoryReferences() { m_historyEntityReferences.clear(); }
    void addHistoryReference(std::shared_ptr<HistoryPaginationEntityReference> r) { m_historyEntityReferences.push_back(std::move(r)); }

    // Counts of the reference lists; debugDescription() prints them in full.
    std::string description() const;
    std::string debugDescription() const;

protected:
    PagePaginationEntity(int64_t pageOffset, DocumentRelativeRect pageRect);

private:
    std::string describe(bool full) const;

    int64_t m_pageOffset;
    DocumentRelativeRect m_pageRect;
    ReferenceList<HighlightPaginationEntityReference> m_highlightPaginationEntityReferences;
    ReferenceList<BookmarkPaginationEntityReference> m_bookmarkEntityReferences;
    ReferenceList<AnchorPaginationEntityReference> m_anchorEntityReferences;
    ReferenceList<MediaElementPaginationEntityReference> m_mediaEntityReferences;
    ReferenceList<ExpandableContentPaginationEntityReference> m_expandableEntityReferences;
    ReferenceList<HistoryPaginationEntityReference> m_historyEntityReferences;
    std::optional<std::string> m_firstPhysicalPageName;
    std::optional<std::string> m_lastPhysicalPageName;
};
