#pragma once

#include "OsManagedObject.h"
#include "OsPredicate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsManagedObjectContext;
class OsManagedObjectModel;

inline constexpr char const* kPLAnnotationCreatorIdentifier_Folira = "com.kestrane.Folira";
inline constexpr char const* kPLAnnotationVersion_4 = "4";
inline constexpr char const* kPLAnnotationVersion_5 = "5";
// The version every stored annotation has after the launch upgrade.
inline constexpr char const* kPLAnnotationUpgradeMinimumVersion = kPLAnnotationVersion_4;
inline constexpr char const* kPLAnnotationSpineIndexUpdated = "spineIndexUpdated";
// The reading progress of a book's global annotation (type 3) and its
// high-water mark, fractions of the book kept as decimal strings.
inline constexpr char const* kPLAnnotationReadingProgress = "annotationReadingProgress";
inline constexpr char const* kPLAnnotationReadingProgressHighWaterMark = "annotationReadingProgressHighWaterMark";

// One highlight, note, bookmark or reading position of a book, stored by the
// annotation provider. Types: 1 bookmark, 2 highlight (a note when it has
// note text), 3 the book's reading position.
class PLAnnotation : public OsManagedObject {
public:
    enum Type : int64_t { Bookmark = 1, Highlight = 2, GlobalReadingPosition = 3 };

    static std::shared_ptr<OsManagedObjectModel> managedObjectModel();
    static std::vector<int64_t> userAnnotationTypeValues() { return { Bookmark, Highlight }; }
    static OsPredicate predicateForUserAnnotationsWithAssetID(std::string const& assetID, bool includingDeleted);
    static OsPredicate predicateForAnnotationWithUUID(std::string const& uuid);
    static OsPredicate predicateForGlobalAnnotationWithAssetID(std::string const& assetID);
    // The user annotations (bookmarks and highlights) of one document.
    static OsPredicate predicateForAnnotationsWithAssetID(std::string const& assetID, int64_t ordinal);
    // Highlights with note text: the book's notes.
    static OsPredicate annotationsPredicate(std::string const& assetID);
    static OsPredicate pageBookmarksPredicate(std::string const& assetID);
    static OsPredicate highlightsPredicate(std::string const& assetID);

    std::string annotationUuid() const { return stringForKey("annotationUuid"); }
    int64_t annotationType() const { return integerForKey("annotationType"); }
    void setAnnotationType(int64_t type) { setValueForKey("annotationType", OsValue(type)); }
    std::string annotationAssetID() const { return stringForKey("annotationAssetID"); }
    std::optional<std::string> annotationLocation() const { return optionalStringForKey("annotationLocation"); }
    std::optional<std::string> annotationNote() const { return optionalStringForKey("annotationNote"); }
    std::optional<std::string> annotationVersion() const { return optionalStringForKey("annotationVersion"); }
    bool annotationDeleted() const { return boolForKey("annotationDeleted"); }
    std::optional<std::string> annotationCreatorIdentifier() const { return optionalStringForKey("annotationCreatorIdentifier"); }
    // The spine document the annotation starts in.
    int64_t plLocationRangeStart() const { return integerForKey("plLocationRangeStart"); }
    int64_t ordinal() const { return integerForKey("ordinal"); }
    // The stored style number (1 to 6) and the separate underline flag.
    int64_t annotationStyle() const { return integerForKey("annotationStyle"); }
    bool annotationIsUnderline() const { return boolForKey("annotationIsUnderline"); }
    // True when the note is present and not empty.
    bool annotationHasNote() const;
    std::optional<std::string> annotationSelectedText() const { return optionalStringForKey("annotationSelectedText"); }
    std::optional<std::string> annotationRepresentativeText() const { return optionalStringForKey("annotationRepresentativeText"); }
    std::optional<OsDate> annotationCreationDate() const { return dateForKey("annotationCreationDate"); }
    std::optional<OsDate> annotationModificationDate() const { return dateForKey("annotationModificationDate"); }
    std::optional<OsDate> userModificationDate() const { return dateForKey("userModificationDate"); }
    // The legacy location of records written before CFIs: a property list.
    OsData plUserData() const { return dataForKey("plUserData"); }
    // A page location kept as a property-list dictionary.
    OsValue location() const { return valueForKey("location"); }

    void setAnnotationUuid(std::string const& uuid) { setValueForKey("annotationUuid", uuid); }
    void setAnnotationAssetID(std::string const& assetID) { setValueForKey("annotationAssetID", assetID); }
    void setAnnotationCreatorIdentifier(std::string const& creator) { setValueForKey("annotationCreatorIdentifier", creator); }
    // Also keeps plLocationRangeStart, the ordinal the reader groups by.
    void setOrdinal(int64_t ordinal);
    void setLocation(OsValue location) { setValueForKey("location", std::move(location)); }
    void setAnnotationLocation(std::optional<std::string> const& cfi);
    void setAnnotationStyle(int64_t style) { setValueForKey("annotationStyle", OsValue(style)); }
    void setAnnotationIsUnderline(bool underline) { setValueForKey("annotationIsUnderline", underline); }
    // Also keeps annotationHasNote.
    void setAnnotationNote(std::optional<std::string> const& note);
    void setAnnotationSelectedText(std::string const& text) { setValueForKey("annotationSelectedText", text); }
    void setAnnotationRepresentativeText(std::string const& text) { setValueForKey("annotationRepresentativeText", text); }
    void setAnnotationCreationDate(OsDate date) { setValueForKey("annotationCreationDate", OsValue(date)); }
    void setAnnotationModificationDate(OsDate date) { setValueForKey("annotationModificationDate", OsValue(date)); }
    void setUserModificationDate(OsDate date) { setValueForKey("userModificationDate", OsValue(date)); }
    void setAnnotationDeleted(bool deleted) { setValueForKey("annotationDeleted", deleted); }
    void setPlUserData(OsData data) { setValueForKey("plUserData", OsValue(std::move(data))); }

    // Inserts a new highlight record (type 2) into the context, filled with a
    // new identifier, the dates, the ordinal, the CFI, the style number, the
    // texts, this program's creator identifier and the asset identifier. Not
    // saved. Null when the context is missing or made no PLAnnotation.
    static std::shared_ptr<PLAnnotation> insertObject(std::shared_ptr<OsManagedObjectContext> const& context, int64_t ordinal,
        std::string const& location, int64_t annotationStyle, std::string const& selectedText, std::string const& representativeText,
        std::string const& assetID);
    // The reading position's fields (a global annotation). The document
    // may be absent; empty user data is none.
    std::optional<int64_t> optionalPlLocationRangeStart() const;
    void setPlLocationRangeStart(std::optional<int64_t>);
    void clearPlUserData() { setValueForKey("plUserData", OsValue()); }
    std::optional<OsDate> locationModificationDate() const { return dateForKey("locationModificationDate"); }
    void setLocationModificationDate(OsDate date) { setValueForKey("locationModificationDate", OsValue(date)); }
    float readingProgress() const;
    float readingProgressHighWaterMark() const;
    // Writes the progress and raises the high-water mark to it.
    void updateReadingProgressAndBumpHighWaterMarkToProgress(float progress);
    // Whether the record's change is kept from synchronisation.
    bool avoidSync() const { return boolForKey("annotationAvoidSync"); }
    void setAvoidSync() { setValueForKey("annotationAvoidSync", true); }
    void clearAvoidSync() { setValueForKey("annotationAvoidSync", false); }

    // Raises annotationVersion to `minimum` when it is absent or compares
    // lower as a number string.
    void bumpAnnotationVersionToMinimumVersion(std::string const& minimum);
    // Numeric string comparison ("10" after "9").
    static int compareVersions(std::string const& a, std::string const& b);
};
