#pragma once

#include <memory>

class OsManagedObjectContext;

// Hands out the two contexts of the annotation store: a private one that
// sees what the modifier saves, and the main-thread one for the interface.
class PLAnnotationMOCHosting {
public:
    virtual ~PLAnnotationMOCHosting() = default;
    virtual std::shared_ptr<OsManagedObjectContext> privateUserEditMOC() const = 0;
    virtual std::shared_ptr<OsManagedObjectContext> uiManagedObjectContext() const = 0;
};
