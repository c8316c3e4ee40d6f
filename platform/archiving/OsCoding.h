#pragma once

#include "OsResult.h"

#include <string>

class OsArchiveCoder;
class OsArchiveDecoder;

// An object that keyed archives can hold. Decoding is two-phase: the class
// registry makes an empty instance, the unarchiver records it, and then
// initWithCoder fills it in, so that objects met again further down (a
// shared child, a cycle back to the parent) resolve to this same instance.
// Decoding is always secure: every object is checked against the classes
// its reader allows before it is made.
class OsCoding {
public:
    virtual ~OsCoding() = default;

    // The class name written into archives; it must be the name the class is
    // registered under. Defaults to the object's runtime class name.
    virtual std::string codingClassName() const;

    virtual void encodeWithCoder(OsArchiveCoder&) const = 0;
    virtual OsStatus initWithCoder(OsArchiveDecoder&) = 0;
};
