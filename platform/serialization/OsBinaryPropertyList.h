#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <cstddef>
#include <cstdint>

// The binary property-list form ("bplist00"). OsPropertyList.h is the
// interface to use; these are its binary halves.

// Every offset, length and reference of the input is checked against the
// buffer before it is followed; cycles and excessive nesting are rejected.
// Objects referenced from several places are read once and shared.
OsResult<OsValue> OsBinaryPropertyListRead(uint8_t const* bytes, size_t size);
// Strings are stored once however often they occur (keys especially).
OsResult<OsData> OsBinaryPropertyListWrite(OsValue const&);
