#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <optional>
#include <string>
#include <string_view>

enum class OsPropertyListFormat { XML, Binary };

// Property lists in XML and binary form. Dictionaries keep their key order,
// integers keep all 64 bits (signed and unsigned), dates keep sub-second
// precision in binary form (XML holds whole seconds of the years 0 to 9999),
// and UIDs (keyed archives) survive both forms.
// Null has no property-list form: serializing it is an error
// (OsPlatformError::WrongType); so is, in XML, a string with a control
// character other than tab, line feed and carriage return, which XML cannot
// carry (OsPlatformError::InvalidArgument).
//
// Reading trusts nothing: every offset of a binary list is checked, cycles
// and nesting deeper than a few hundred levels are rejected, and the XML
// reader never loads a DTD or an external entity and refuses documents that
// use entities of their own.
OsResult<OsData> OsPropertyListSerialize(OsValue const&, OsPropertyListFormat);
// Detects the form. Malformed input gives OsPlatformError::Malformed.
OsResult<OsValue> OsPropertyListParse(OsData const&);
OsResult<OsValue> OsPropertyListParse(std::string_view bytes);
// The form of a buffer, without parsing it fully.
std::optional<OsPropertyListFormat> OsPropertyListDetectFormat(OsData const&);

// File helpers: reading, and an atomic write (temporary file, fsync, rename,
// fsync of the folder) so a crash leaves the old file or the new one.
OsResult<OsValue> OsPropertyListReadFile(std::string const& path);
OsStatus OsPropertyListWriteFile(OsValue const&, std::string const& path, OsPropertyListFormat);
