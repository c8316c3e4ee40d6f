#pragma once

#include <cstdint>

// Error domain of the XML area. Codes are libxml2's parser error numbers, so
// that callers can pass them on as integer results; OsXMLError names the
// ones the platform raises itself. User-info keys "line" and "column" give
// the position (1-based) when known.
inline constexpr char const* OsXMLErrorDomain = "OsXMLErrorDomain";
enum class OsXMLError : int64_t {
    InternalError = 1,          // libxml2 XML_ERR_INTERNAL_ERROR
    EmptyDocument = 4,          // XML_ERR_DOCUMENT_EMPTY
    UndeclaredEntity = 26,      // XML_ERR_UNDECLARED_ENTITY
    DelegateAbortedParse = 111, // XML_ERR_USER_STOP: abortParsing() was called
    XPathInvalidExpression = 1207, // XML_XPATH_EXPR_ERROR
    WriteFailed = 1546,         // XML_IO_WRITE: the writer could not write
};
