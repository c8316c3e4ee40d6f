#pragma once

#include "OsGeometry.h"
#include "OsManagedObject.h"
#include "OsManagedObjectID.h"
#include "OsPredicate.h"
#include "OsSortDescriptor.h"
#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RDDocument;
class RDLocation;

inline constexpr char const* PLBookInfoCurrentEpubParserVersion = "BookEPUB Parser - 2021.08.27";
inline constexpr char const* PLBookInfoIllegalEncryptionParserVersion = "RDEpubBookParser - IllegalEncryption - 10.04.2011";

// The book record of the plug-in readers: one per book, keyed by its
// database key (the library's asset identifier, compared case-insensitively).
// Documents, media-overlay elements and page counts are tied to it by key;
// navigation entries, landmarks and physical pages by relationship.
class PLAnnotation;
class PLAnnotationProvider;

class PLBookInfo : public OsManagedObject {
public:
    static constexpr int64_t NotFound = INT64_MAX;

    enum DisplayOption : int64_t {
        FixedLayout = 1,
        ObeyPageBreaks = 2,
        PortraitProhibited = 4,
        LandscapeProhibited = 8,
        OpenToSpreadValue = 16,
        OpenToSpreadSpecified = 32,
        BuiltInFonts = 64,
        HidesSpine = 128,
        Interactive = 256,
    };

    // Look-ups.
    static OsPredicate excludeDeletedBooksPredicate();
    static OsPredicate linearDocumentPredicateForDatabaseKey(std::string const& key);
    static std::shared_ptr<PLBookInfo> bookFromDatabaseKey(std::string const& key, std::shared_ptr<OsManagedObjectContext> const&);
    // The fetch forms below leave out records marked deleted; a nil predicate
    // asks for every other record. A limit of 0 means none.
    static std::vector<std::shared_ptr<PLBookInfo>> booksWithPredicate(std::optional<OsPredicate> const&, std::shared_ptr<OsManagedObjectContext> const&);
    static std::vector<std::shared_ptr<PLBookInfo>> booksWithPredicate(std::optional<OsPredicate> const&, std::string const& sortBy, bool ascending,
        int64_t fetchLimit, std::shared_ptr<OsManagedObjectContext> const&);
    static std::vector<std::shared_ptr<PLBookInfo>> booksWithPredicate(std::optional<OsPredicate> const&, std::vector<OsSortDescriptor> const&,
        std::shared_ptr<OsManagedObjectContext> const&);
    static std::vector<OsManagedObjectID> bookObjectIDsWithPredicate(std::optional<OsPredicate> const&, std::shared_ptr<OsManagedObjectContext> const&);
    static std::optional<std::string> databaseKeyFromStoreIdAndUniqueId(OsValue const& storeId, OsValue const& uniqueId);
    // Records whose key or bundle path equals the text case-insensitively.
    static OsPredicate databaseKeyPredicate(std::string const& key);
    static OsPredicate bookBundlePathPredicate(std::string const& path);

    // Stored values.
    std::string databaseKey() const { return stringForKey("databaseKey"); }
    std::optional<std::string> bookBundlePath() const { return optionalStringForKey("bookBundlePath"); }
    void setBookBundlePath(std::optional<std::string> path);
    std::string bookContentSubpath() const { return stringForKey("bookContentSubpath"); }
    std::optional<std::string> bookAuthor() const { return optionalStringForKey("bookAuthor"); }
    std::optional<std::string> bookTitle() const { return optionalStringForKey("bookTitle"); }
    std::string parserVersion() const { return stringForKey("parserVersion"); }
    int64_t contentType() const { return integerForKey("contentType"); }
    bool isDirty() const { return boolForKey("isDirty"); }
    std::optional<std::string> firstDocumentHref() const { return optionalStringForKey("firstDocumentHref"); }
    std::optional<std::string> tocPageHref() const { return optionalStringForKey("tocPageHref"); }

    // Cleaning setters (control characters become spaces).
    void setBookAuthor(std::optional<std::string> value);
    void setBookTitle(std::optional<std::string> value);
    void setGenre(std::optional<std::string> value);
    // These store only strings; any other value leaves the stored one.
    void setCleanedStringIfString(std::string_view key, OsValue const& value);
    void setContentType(int64_t contentType);
    // A value that is absent (nullopt) removes the stored one.
    void setOptionalString(std::string_view key, std::optional<std::string> const& value);

    std::string shortBookTitle() const;
    bool isStoreBook() const;
    std::string assetID() const { return databaseKey(); }
    std::string assetType() const;
    std::optional<std::string> embeddedArtHref() const;

    // Display options.
    bool isFixedLayout() const { return bit(FixedLayout); }
    void setFixedLayout(bool enabled) { setBitMask(FixedLayout, enabled); }
    bool obeyPageBreaks() const { return bit(ObeyPageBreaks) || !isStoreBook(); }
    void setObeyPageBreaks(bool enabled) { setBitMask(ObeyPageBreaks, enabled); }
    bool isPortraitProhibited() const { return bit(PortraitProhibited); }
    void setPortraitProhibited(bool enabled) { setBitMask(PortraitProhibited, enabled); }
    bool isLandscapeProhibited() const { return bit(LandscapeProhibited); }
    void setLandscapeProhibited(bool enabled) { setBitMask(LandscapeProhibited, enabled); }
    int64_t openToSpread() const;
    void setOpenToSpread(int64_t value);
    bool hasBuiltInFonts() const { return bit(BuiltInFonts); }
    void setHasBuiltInFonts(bool enabled);
    bool hidesSpine() const { return bit(HidesSpine); }
    void setHidesSpine(bool enabled);
    bool isInteractive() const { return bit(Interactive); }
    void setInteractive(bool enabled) { setBitMask(Interactive, enabled); }
    int64_t orientationLock() const;

    // Parse state.
    bool wasParsed() const { return !parserVersion().empty(); }
    bool needsReparsing() const;
    bool isReadyToOpen() const;
    // Removes everything a parse produced and returns the record to never parsed.
    void resetAsNewlyDownloaded();

    // Paths and URLs.
    bool exists() const;
    // The package root: bundle path joined with the content subpath, ending in "/".
    std::string basePlusContentPath();
    // "folira://" and the database key (escaped where a URL host cannot hold it).
    std::string baseURLString() const;
    // The web base URL under which the book's files are served; made once.
    std::optional<OsURL> baseURL();
    void setupBaseURL();
    // The href escaped and resolved against the base URL; nothing for nothing.
    std::optional<OsURL> urlForHref(std::optional<std::string> const& href);
    // Nothing for a document without href.
    std::optional<OsURL> urlForDocument(RDDocument const*);
    // A picture (".jpg", ".png") named by a web URL becomes the file under the
    // content root; any other URL stays as it is.
    OsURL makeFileUrlIfPossible(OsURL const&);
    std::optional<OsURL> url();
    // Every stored attribute of the record, by name.
    OsDictionary dictionaryRepresentation() const;

    // Documents.
    int64_t readingDocumentCount();
    std::vector<std::shared_ptr<RDDocument>> sortedDocuments();
    std::vector<std::shared_ptr<RDDocument>> linearDocuments();
    int64_t linearDocumentCount();
    std::vector<std::shared_ptr<RDDocument>> allDocuments() const;
    bool hasDuplicatedDocument();
    int64_t linearIndexForOrdinal(int64_t ordinal);
    int64_t linearOrdinalOffsetByDistance(int64_t ordinal, int64_t distance);
    std::shared_ptr<RDDocument> documentWithOrdinal(int64_t index);
    std::shared_ptr<RDDocument> firstDocument();
    std::shared_ptr<RDDocument> lastDocument();
    // That document's page size, else the last document's.
    OsSize fixedLayoutSizeForDocumentWithOrdinal(int64_t ordinal);
    // The media type of the one document with exactly this href; nothing
    // when none or several have it.
    std::optional<std::string> mimeFromHref(std::string const& href) const;
    bool hasMediaOverlayElements();
    std::vector<std::shared_ptr<RDDocument>> documentsWithPath(std::string const& href, std::string const& sortKey, int64_t limit) const;
    std::shared_ptr<RDDocument> documentAtPath(std::string const& href) const;
    std::shared_ptr<RDDocument> documentContainingLocation(RDLocation const*);
    int64_t documentOrdinalForHref(std::string const& href) const;
    std::shared_ptr<RDLocation> firstDocumentLocation();
    bool suppressTOC() const;

    // Navigation (to-many relationships).
    void addChapters(std::vector<std::shared_ptr<OsManagedObject>> const&);
    void addChaptersObject(std::shared_ptr<OsManagedObject> const&);
    void removeChapters(std::vector<std::shared_ptr<OsManagedObject>> const&);
    void addLandmarks(std::vector<std::shared_ptr<OsManagedObject>> const&);
    void addLandmarksObject(std::shared_ptr<OsManagedObject> const&);
    void removeLandmarks(std::vector<std::shared_ptr<OsManagedObject>> const&);
    void addPhysicalPages(std::vector<std::shared_ptr<OsManagedObject>> const&);
    void addPhysicalPagesObject(std::shared_ptr<OsManagedObject> const&);
    void removePhysicalPages(std::vector<std::shared_ptr<OsManagedObject>> const&);
    bool hasPhysicalPages() const { return !objectIDsForKey("physicalPages").empty(); }
    // "name" and "href" of every page-list entry, in order; nothing without any.
    std::optional<std::vector<OsDictionary>> physicalPageMap() const;
    // The same for the pages inside one document; nothing without a document
    // or without physical pages.
    std::optional<std::vector<OsDictionary>> physicalPageMapForDocument(RDDocument const*) const;
    // "name" and "href" of the contents entries inside one document, in order.
    std::optional<std::vector<OsDictionary>> navigationInfosForDocument(RDDocument const*) const;

    std::string assetLogID() const;

    // Annotations and the reading position (kept by the annotation provider).
    std::shared_ptr<PLAnnotationProvider> annotationProvider();
    void setAnnotationProvider(std::shared_ptr<PLAnnotationProvider> provider) { m_annotationProvider = std::move(provider); }
    static std::string defaultAnnotationCreatorIdentifier();
    std::shared_ptr<PLAnnotation> newestAnnotationWithPredicate(OsPredicate const&, bool rangeCheck, std::shared_ptr<OsManagedObjectContext> const&);
    std::shared_ptr<PLAnnotation> readingLocationAnnotation(bool rangeCheck, std::shared_ptr<OsManagedObjectContext> const&);
    // The stored position, or the first document's when there is none.
    std::shared_ptr<RDLocation> readingLocation();
    void setReadingLocation(std::shared_ptr<RDLocation> const&);
    void setSingletonAnnotationType(int64_t type, std::shared_ptr<RDLocation> const&, std::function<void(std::shared_ptr<PLAnnotation> const&)> const& handler);
    // A new annotation of the book in the provider's interface context (not
    // saved); nothing without a location of a non-negative ordinal.
    std::shared_ptr<PLAnnotation> addAnnotation(int64_t type, std::shared_ptr<RDLocation> const&, std::optional<std::string> selectedText,
        std::optional<std::string> representativeText);
    // Moves the annotation to a new location (its style stays).
    void expandAnnotation(std::shared_ptr<PLAnnotation> const&, std::shared_ptr<RDLocation> const&, std::optional<std::string> selectedText,
        std::optional<std::string> representativeText);
    void deleteAnnotation(std::shared_ptr<PLAnnotation> const&);
    // The book's notes, oldest first (main thread).
    std::vector<std::shared_ptr<PLAnnotation>> annotationsOnMainQueue();
    // User annotations of one document not yet moved after a spine change
    // (main thread).
    static std::vector<std::shared_ptr<PLAnnotation>> nonUpdatedAnnotationsForDocumentOrdinal(int64_t ordinal, std::string const& assetID,
        std::shared_ptr<OsManagedObjectContext> const&);
    // Raises the reading position's version for a versioned book; true when
    // it was (or would be) raised. Runs in the given context, else the
    // provider's interface context.
    bool bumpReadingLocationAnnotationVersionToMinimumVersionIfNeeded(std::string const& version,
        std::shared_ptr<OsManagedObjectContext> const& context = nullptr);
    // After a parse found repeated spine entries: moves annotations and the
    // reading position stored for the former ordinals (main thread).
    void checkAnnotationsForDuplicatedDocuments();
    void saveAnnotationsManagedObjectContext();

    // The publication version text of the library entry, when there is one.
    std::optional<std::string> versionNumberHumanReadable();
    bool isBookVersioned() { return !versionNumberHumanReadable().value_or("").empty(); }

protected:
    void willTurnIntoFault() override { clearTransient(); }
    void willSave() override;
    void didSave() override;

private:
    bool bit(int64_t mask) const { return (integerForKey("kestraneDisplayOptions") & mask) != 0; }
    void setBitMask(int64_t mask, bool enabled);
    void clearTransient();
    void deleteSelfMaintainedRelationships();
    void deleteParsedRelationships();
    std::vector<std::shared_ptr<RDDocument>> fetchDocuments(OsPredicate const&) const;
    std::vector<OsDictionary> navigationEntries(char const* entity, std::string const& baseHref) const;
    void adjustAnnotation(PLAnnotation&, RDLocation const&, std::optional<std::string> const& selectedText,
        std::optional<std::string> const& representativeText, bool updateStyle);

    mutable std::recursive_mutex m_transientLock;
    std::optional<OsURL> m_url;
    std::optional<OsURL> m_baseURL;
    std::optional<std::string> m_basePlusContentPath;
    int64_t m_readingDocumentCount { 0 };
    std::optional<std::vector<std::shared_ptr<RDDocument>>> m_sortedDocuments;
    std::optional<std::vector<std::shared_ptr<RDDocument>>> m_linearDocuments;
    int64_t m_linearDocumentCount { 0 };
    int64_t m_mediaOverlayDocumentCount { 0 };
    bool m_mediaOverlayDocumentCountValid { false };
    std::optional<std::map<int64_t, int64_t>> m_linearIndexMap;
    std::shared_ptr<PLAnnotationProvider> m_annotationProvider;
};
