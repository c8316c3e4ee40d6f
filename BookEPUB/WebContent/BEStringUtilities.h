#pragma once

#include "OsGeometry.h"

#include <string>
#include <string_view>

// Text operations the reader engine adds to strings.

// Orders two dotted version texts: -1, 0 or 1. Parts compare as numbers
// ("25" after "3"); with all shared parts equal, more parts is greater.
int be_compareToJSVersionString(std::string_view version, std::string_view other);
// Spaces and full stops become underscores ("My Font.Bold" → "My_Font_Bold").
std::string be_sanitizedFontFamilyName(std::string_view family);
// Every percent escape decoded; invalid escapes stay as written.
std::string be_stringByRemovingPercentEscapes(std::string_view);
bool be_isWhitespace(std::string_view);
inline bool be_isNotWhitespace(std::string_view text) { return !be_isWhitespace(text); }
// A CFI for logs: every bracketed run of word characters becomes
// "[redacted]"; texts that are no CFI stay as they are.
std::string be_redactedCFIString(std::string_view);

// Places a value inside a script string literal delimited by `quote`:
// backslashes, the quote, line breaks (also U+2028 and U+2029) and other
// control characters are escaped, so the script sees exactly the value.
std::string be_escapedForScriptStringLiteral(std::string_view value, char quote = '\'');
// A value as a double-quoted script string literal.
std::string be_scriptStringLiteral(std::string_view value);

// Book and user text placed into a style sheet. An identifier keeps letters,
// digits, "-", "_" and non-ASCII characters and escapes everything else, so
// a name can never end a rule or open a new one; a string literal escapes
// its quote, backslashes and control characters (line breaks included).
std::string be_cssIdentifier(std::string_view value);
std::string be_cssStringLiteral(std::string_view value, char quote = '\'');
