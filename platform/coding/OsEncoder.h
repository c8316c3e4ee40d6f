#pragma once

#include "OsCodableTraits.h"
#include "OsCodingError.h"
#include "OsResult.h"
#include "OsValue.h"

#include <memory>

class OsKeyedEncodingContainer;
class OsUnkeyedEncodingContainer;
class OsSingleValueEncodingContainer;
struct OsEncodingNode;
struct OsEncodingContext;

// Writes one value of a coded form. A type's encode(OsEncoder&) asks for
// exactly one container (keyed, unkeyed or single value) and fills it; the
// encoder builds an OsValue tree whose dictionaries keep keys in the order
// they were written.
class OsEncoder {
public:
    explicit OsEncoder(OsCodingRepresentation = OsCodingRepresentation::Native);

    // Asking again for a container of the same kind gives the same container.
    OsKeyedEncodingContainer container();
    OsUnkeyedEncodingContainer unkeyedContainer();
    OsSingleValueEncodingContainer singleValueContainer();

    OsCodingPath codingPath() const { return OsCodingPathOf(m_path); }
    OsCodingPathRef const& codingPathRef() const { return m_path; }
    OsCodingRepresentation representation() const;

    // Encodes through the type's coding into this encoder.
    template<class T> void encode(T const& value) { OsCodableTraits<T>::encode(value, *this); }

    // The encoded tree. Fails when something could not be written (a NaN
    // for JSON) or when nothing at all was encoded.
    OsResult<OsValue> encodedValue() const;

    // For the containers.
    OsEncoder(std::shared_ptr<OsEncodingNode>, std::shared_ptr<OsEncodingContext>, OsCodingPathRef);
    OsEncodingNode& node() const { return *m_node; }
    std::shared_ptr<OsEncodingContext> const& context() const { return m_context; }
    // Records the first encoding failure; encodedValue() then answers it.
    void fail(OsError);

private:
    std::shared_ptr<OsEncodingNode> m_node;
    std::shared_ptr<OsEncodingContext> m_context;
    OsCodingPathRef m_path;
};
