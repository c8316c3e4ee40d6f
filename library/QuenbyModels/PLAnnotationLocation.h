#pragma once

#include <memory>

class PLAnnotation;
class RDLocation;

// An annotation's position as a location object: an EPUB CFI location is kept
// as its CFI text, any other kind as its serialised dictionary form.
namespace PLAnnotationLocation {
void setLocation(PLAnnotation&, RDLocation const*);
std::shared_ptr<RDLocation> location(PLAnnotation const&);
bool isLocationSame(PLAnnotation const&, RDLocation const&);
}
