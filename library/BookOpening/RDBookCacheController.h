#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsURL.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsDispatchQueue;
class PLHelper;
class RDLibrary;

// Fills in what the library's record of a book lacks from what its reader
// read in the book file, and hands out cached URLs for book URLs.
class RDBookCacheController : public OsObject {
public:
    static std::shared_ptr<RDBookCacheController> sharedInstance();
    static std::shared_ptr<RDBookCacheController> create();

    // Runs on the caller's thread in a context of its own; without an
    // identifier, a helper or a record nothing happens. A page count of 0,
    // below 0 or the largest integer (no count) is not stored.
    void setMetadataForAssetID(std::string const& assetID, std::shared_ptr<PLHelper> const& helper, int64_t pageCount);
    // The library the records are written to (the default library unless set).
    void setLibrary(std::weak_ptr<RDLibrary> library)
    {
        m_library = std::move(library);
        m_libraryWasSet = true;
    }

    // The completion runs once, on a global queue.
    void cachedURLForAssetURL(OsURL const& url, std::function<void(std::optional<OsURL>, std::optional<OsError>)> completion);

    // Whether a writing mode lays text out vertically.
    static bool isVerticalWritingMode(std::string const& mode);
    // The author a record has when its data source named none.
    static constexpr char const* unknownAuthorString = "Unknown Author";

    std::string className() const override { return "RDBookCacheController"; }

private:
    RDBookCacheController() = default;
    std::shared_ptr<OsDispatchQueue> m_serialQueue;
    std::weak_ptr<RDLibrary> m_library;
    bool m_libraryWasSet { false };
};
