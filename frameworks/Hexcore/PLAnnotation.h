#pragma once

#include "OsManagedObject.h"
#include "OsPredicate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // The reading position's fields (a global annotation).
    std::optional<int64_t> plLocationRangeStart() const;
    void setPlLocationRangeStart(std::optional<int64_t>);
    void setAnnotationLocation(std::optional<std::string>);
    std::optional<OsData> plUserData() const;
    void setPlUserData(std::optional<OsData>);
    std::optional<OsDate> locationModificationDate() const;
    void setLocationModificationDate(std::optional<OsDate>);
    std::optional<OsDate> userModificationDate() const;
    void setUserModificationDate(OsDate);
    std::optional<OsDate> annotationCreationDate() const;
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
