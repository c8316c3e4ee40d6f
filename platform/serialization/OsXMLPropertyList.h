#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <string>
#include <string_view>

// The XML property-list form. OsPropertyList.h is the interface to use;
// these are its XML halves.

// Never loads a DTD or an external entity and never touches the network;
// documents that use entities of their own are rejected.
OsResult<OsValue> OsXMLPropertyListRead(std::string_view bytes);
// Dates are written to the whole second (the form has no more); UIDs as
// {"$uid": n} dictionaries, which reading turns back into UIDs.
OsResult<std::string> OsXMLPropertyListWrite(OsValue const&);
