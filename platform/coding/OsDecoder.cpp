#include "OsDecoder.h"

#include "OsKeyedDecodingContainer.h"
#include "OsSingleValueDecodingContainer.h"
#include "OsUnkeyedDecodingContainer.h"

struct OsDecoder::Context {
    OsValue root;
    OsCodingRepresentation representation;
};

OsDecoder::OsDecoder(OsValue root, OsCodingRepresentation representation)
{
    auto context = std::make_shared<Context>(Context { std::move(root), representation });
    m_value = &context->root;
    m_context = std::move(context);
}

OsDecoder::OsDecoder(std::shared_ptr<Context const> context, OsValue const* value, OsCodingPathRef path)
    : m_context(std::move(context))
    , m_value(value)
    , m_path(std::move(path))
{
}

OsDecoder OsDecoder::child(OsValue const& value, OsCodingKey key) const
{
    return OsDecoder(m_context, &value, OsCodingPathAppending(m_path, std::move(key)));
}

OsCodingRepresentation OsDecoder::representation() const
{
    return m_context->representation;
}

OsError OsDecoder::typeMismatchError(std::string const& expected) const
{
    auto code = m_value->isNull() ? OsCodingError::valueNotFound : OsCodingError::typeMismatch;
    return OsCodingMakeError(code, codingPath(), "expected " + expected + ", found " + OsValue::kindName(m_value->kind()));
}

OsError OsDecoder::dataCorruptedError(std::string const& message) const
{
    return OsCodingMakeError(OsCodingError::dataCorrupted, codingPath(), message);
}

OsResult<OsKeyedDecodingContainer> OsDecoder::container() const
{
    if (auto dictionary = m_value->ifDictionary())
        return OsKeyedDecodingContainer(*this, *dictionary);
    return typeMismatchError(OsValue::kindName(OsValue::Kind::Dictionary));
}

OsResult<OsUnkeyedDecodingContainer> OsDecoder::unkeyedContainer() const
{
    if (auto array = m_value->ifArray())
        return OsUnkeyedDecodingContainer(*this, *array);
    return typeMismatchError(OsValue::kindName(OsValue::Kind::Array));
}

OsSingleValueDecodingContainer OsDecoder::singleValueContainer() const
{
    return OsSingleValueDecodingContainer(*this);
}
