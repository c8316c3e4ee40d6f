#pragma once

#include <memory>

class ContentScrollSupport;

// Gives the continuous-scroll container of the content while a scroll
// layout is shown; asking in the paged layout is a programming error.
class ContentScrollContainerHosting {
public:
    virtual ~ContentScrollContainerHosting() = default;
    virtual std::shared_ptr<ContentScrollSupport> contentScrollContainer() const = 0;
};
