#pragma once

#include "OsGeometry.h"
#include "OsManagedObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RDMediaOverlayElement;

// One manifest item of a book: spine entries carry their spine position in
// documentOrdinal (from 0), other items −1. Tied to its record by
// bookDatabaseKey, never by a relationship.
class RDDocument : public OsManagedObject {
public:
    static std::shared_ptr<RDDocument> newEmptyDocument(std::shared_ptr<OsManagedObjectContext> const&);
    // "href:ordinal" for a repeated spine entry; the href alone without ordinal.
    static std::string documentKeyWithHref(std::string const& href, std::optional<int64_t> ordinal);

    std::string bookDatabaseKey() const { return stringForKey("bookDatabaseKey"); }
    std::string href() const { return stringForKey("href"); }
    std::string mime() const { return stringForKey("mime"); }
    std::string manifestId() const { return stringForKey("manifestId"); }
    int64_t documentOrdinal() const { return integerForKey("documentOrdinal", -1); }
    bool nonlinearElement() const { return boolForKey("nonlinearElement"); }
    bool isDuplicateSpineEntry() const { return boolForKey("isDuplicateSpineEntry"); }
    bool hasTocElements() const { return boolForKey("hasTocElements"); }
    std::optional<std::string> mediaOverlayHref() const { return optionalStringForKey("mediaOverlayHref"); }
    double fixedLayoutWidth() const { return doubleForKey("fixedLayoutWidth"); }
    double fixedLayoutHeight() const { return doubleForKey("fixedLayoutHeight"); }

    std::string documentKey() const;
    // The ordinal; "not found" (INT64_MAX) when there is none.
    int64_t unboxedDocumentOrdinal() const;
    OsSize fixedLayoutSize() const { return { fixedLayoutWidth(), fixedLayoutHeight() }; }

    // Copies every stored attribute of the other document except the
    // fixed-layout page size.
    void copyPropertiesFrom(RDDocument const&);

    bool hasMediaOverlayElements() const { return !mediaOverlayHref().value_or("").empty(); }
    // The document's media-overlay elements in order, parsed from its
    // overlay file on first request; nothing when it has no overlay file.
    std::optional<std::vector<std::shared_ptr<RDMediaOverlayElement>>> mediaOverlayElements();
};
