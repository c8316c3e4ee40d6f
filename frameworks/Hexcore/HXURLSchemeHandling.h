#pragma once

#include "OsValue.h"

#include <functional>
#include <optional>
#include <string>

// Answers the cover cache's requests for covers registered under URLs of a
// private scheme. The completion carries encoded image data, or nothing.
class HXURLSchemeHandling {
public:
    virtual ~HXURLSchemeHandling() = default;
    virtual bool canFetchCoverForURL(std::string const& urlString) const = 0;
    virtual void fetchCoverForURL(std::string const& urlString, std::function<void(std::optional<OsData>)> completion) = 0;
};
