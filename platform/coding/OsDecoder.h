#pragma once

#include "OsCodableTraits.h"
#include "OsCodingError.h"
#include "OsResult.h"
#include "OsValue.h"

#include <memory>

class OsKeyedDecodingContainer;
class OsUnkeyedDecodingContainer;
class OsSingleValueDecodingContainer;

// Reads one value of a coded form from an OsValue tree. Every failure is an
// OsError of OsCodingErrorDomain that names the path of the value that
// failed and why ("pages[3].rect.x: expected real, found string").
class OsDecoder {
public:
    explicit OsDecoder(OsValue root, OsCodingRepresentation = OsCodingRepresentation::Native);

    // A dictionary, an array or one plain value; the first two fail with
    // typeMismatch (valueNotFound for null) when the value is something else.
    OsResult<OsKeyedDecodingContainer> container() const;
    OsResult<OsUnkeyedDecodingContainer> unkeyedContainer() const;
    OsSingleValueDecodingContainer singleValueContainer() const;

    template<class T> OsResult<T> decode() { return OsCodableTraits<T>::decode(*this); }

    OsCodingPath codingPath() const { return OsCodingPathOf(m_path); }
    OsCodingRepresentation representation() const;
    // The raw value being decoded.
    OsValue const& value() const { return *m_value; }

    // Errors located at this decoder's path, for codings written by hand.
    // typeMismatch names the expected kind and the one found (and becomes
    // valueNotFound when null was found).
    OsError typeMismatchError(std::string const& expected) const;
    OsError dataCorruptedError(std::string const& message) const;

    // For the containers.
    struct Context;
    OsDecoder(std::shared_ptr<Context const>, OsValue const*, OsCodingPathRef);
    OsCodingPathRef const& codingPathRef() const { return m_path; }
    OsDecoder child(OsValue const&, OsCodingKey) const;

private:
    std::shared_ptr<Context const> m_context;
    OsValue const* m_value;
    OsCodingPathRef m_path;
};
