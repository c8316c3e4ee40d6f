#pragma once

#include "OsURL.h"

#include <memory>
#include <optional>

class BEProtocolCacheItem;
class PLBookInfo;
class RDDocument;

// Record operations that the snapshot and the protocol cache need, kept
// beside the record rather than in it. Call on the record's context queue.

// The record object's protocol cache item: built on the first request and
// kept as long as that record object lives (a change of the record does not
// renew it; a new record object builds a new one). A record without a bundle
// path gets no root path, so nothing can be served from outside a book.
std::shared_ptr<BEProtocolCacheItem> PLBookInfoCacheItem(PLBookInfo&);

// The document's web URL under the book's base URL; nothing for an empty href.
std::optional<OsURL> PLBookInfoURLForDocument(PLBookInfo&, RDDocument const&);

// 1 when the book's pages progress right to left, else 0.
int64_t PLBookInfoRDPageProgressionDirection(PLBookInfo const&);

// Read from the store metadata beside the book: true when there is no bundle
// path or the metadata cannot be read, else the metadata's own flag.
bool PLBookInfoShouldDisableOptimizeSpeed(PLBookInfo const&);

// The book's web views may be inspected by development tools.
inline bool PLBookInfoShouldAllowRemoteInspection(PLBookInfo const&) { return true; }
