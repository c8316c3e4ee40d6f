#pragma once

#include "OsError.h"
#include "OsGeometry.h"
#include "OsImage.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>


// Book covers from the shared cover cache.
class CoverServicing {
public:
    using Result = std::variant<OsImage, OsError>;
    virtual ~CoverServicing() = default;
    // The completion runs once, on the main queue: the cover at the size
    // (points), or an error when the book has none.
    virtual void getCoverImage(std::string const& assetID, OsSize size, std::function<void(Result const&)> completion) = 0;
};
