#pragma once

#include <memory>
#include <string>

class LocationProviding;
class PageNumberProviding;

// The contents sheet's page text: the current page's name out of the last
// page's, asked afresh each time the header shows it.
struct TableOfContentsPageLabels {
    std::weak_ptr<LocationProviding> currentLocationProvider;
    // The reader's page numbers (the interactor's) and the menu's page names.
    std::weak_ptr<PageNumberProviding> pageNumberProvider;
    std::weak_ptr<PageNumberProviding> menuPageNumberProvider;

    // "5 of 300"; empty when the current location has no page number.
    std::string details() const;
    // "Page 5 of 300".
    std::string accessibleDetails() const;
};
