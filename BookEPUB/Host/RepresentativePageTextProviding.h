#pragma once

#include <optional>
#include <string>

// The text of the visible page that the page scripts report with each
// location update.
class RepresentativePageTextProviding {
public:
    virtual ~RepresentativePageTextProviding() = default;
    virtual std::optional<std::string> representativePageText() const = 0;
};
