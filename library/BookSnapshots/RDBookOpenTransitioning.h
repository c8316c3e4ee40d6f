#pragma once

#include <memory>

class OsView;

// A book's view controller shows the book's page in this view for the
// open and close animations.
class RDBookOpenTransitioning {
public:
    virtual ~RDBookOpenTransitioning() = default;
    virtual std::shared_ptr<OsView> transitionContentView() const = 0;
};
