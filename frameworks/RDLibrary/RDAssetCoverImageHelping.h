#pragma once

#include "OsError.h"
#include "OsURL.h"
#include "OsValue.h"

#include <functional>
#include <optional>

// Renders the cover of a book file. The image is encoded image data.
class RDAssetCoverImageHelping {
public:
    virtual ~RDAssetCoverImageHelping() = default;
    virtual void coverImageFromURL(OsURL const& url,
        std::function<void(std::optional<OsData> image, std::optional<OsError> error)> completion) = 0;
};
