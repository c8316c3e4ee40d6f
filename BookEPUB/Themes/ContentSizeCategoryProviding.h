#pragma once

#include "OsPublisher.h"

#include <string>

// A provider of the user's text-size category (the platform's content-size
// category names, such as "OsContentSizeCategoryLarge") and of its changes.
class ContentSizeCategoryProviding {
public:
    virtual ~ContentSizeCategoryProviding() = default;

    virtual std::string contentSizeCategory() const = 0;
    // Every later category; never fails.
    virtual OsPublisher<std::string> contentSizeCategoryPublisher() const = 0;

    // The current category first, then every change.
    OsPublisher<std::string> contentSizeCategoryStream() const;
};
