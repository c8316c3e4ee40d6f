#pragma once

#include "OsManagedObject.h"

#include <cstdint>
#include <memory>
#include <string>

// One timed text-and-audio pair of a document's media overlay, ordered within
// the book by documentAbsoluteOrder and tied to its record by bookDatabaseKey.
class RDMediaOverlayElement : public OsManagedObject {
public:
    // Parses one media-overlay file into elements of the book; 0 on success,
    // else the overlay parser's code (then nothing is inserted).
    static int32_t parseSMIL(std::string const& path, std::string const& contentSubpath, std::string const& bookBasePath,
        std::string const& bookDatabaseKey, std::shared_ptr<OsManagedObjectContext> const&);
    // A new element from one parsed "par"; none when its clip starts after
    // it ends.
    static std::shared_ptr<RDMediaOverlayElement> newMediaOverlayElement(std::shared_ptr<OsManagedObjectContext> const&, OsDictionary const& parserInfo);

    std::string documentHref() const { return stringForKey("documentHref"); }
    std::string audioHref() const { return stringForKey("audioHref"); }
    std::string elementId() const { return stringForKey("elementId"); }
    double audioStart() const { return doubleForKey("audioStart"); }
    double audioEnd() const { return doubleForKey("audioEnd"); }
    int64_t documentAbsoluteOrder() const { return integerForKey("documentAbsoluteOrder"); }
};
