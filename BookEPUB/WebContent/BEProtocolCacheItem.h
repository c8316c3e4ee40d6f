#pragma once

#include "OsObject.h"

#include <memory>

// The cached information about one book that the book URL scheme serves. The
// value model only holds a reference to it; its contents belong to the
// scheme handler.
class BEProtocolCacheItem : public OsObject {
public:
    static std::shared_ptr<BEProtocolCacheItem> create();

protected:
    BEProtocolCacheItem() = default;
};
