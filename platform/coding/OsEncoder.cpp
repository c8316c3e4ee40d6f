#include "OsEncoder.h"

#include "OsEncodingNode.h"
#include "OsKeyedEncodingContainer.h"
#include "OsSingleValueEncodingContainer.h"
#include "OsUnkeyedEncodingContainer.h"

OsEncoder::OsEncoder(OsCodingRepresentation representation)
    : m_node(std::make_shared<OsEncodingNode>())
    , m_context(std::make_shared<OsEncodingContext>())
{
    m_context->representation = representation;
}

OsEncoder::OsEncoder(std::shared_ptr<OsEncodingNode> node, std::shared_ptr<OsEncodingContext> context, OsCodingPathRef path)
    : m_node(std::move(node))
    , m_context(std::move(context))
    , m_path(std::move(path))
{
}

OsCodingRepresentation OsEncoder::representation() const
{
    return m_context->representation;
}

OsKeyedEncodingContainer OsEncoder::container()
{
    m_node->become(OsEncodingNode::Kind::Keyed, m_path);
    return OsKeyedEncodingContainer(*this);
}

OsUnkeyedEncodingContainer OsEncoder::unkeyedContainer()
{
    m_node->become(OsEncodingNode::Kind::Unkeyed, m_path);
    return OsUnkeyedEncodingContainer(*this);
}

OsSingleValueEncodingContainer OsEncoder::singleValueContainer()
{
    return OsSingleValueEncodingContainer(*this);
}

void OsEncoder::fail(OsError error)
{
    if (!m_context->firstError)
        m_context->firstError = std::move(error);
}

OsResult<OsValue> OsEncoder::encodedValue() const
{
    if (m_context->firstError)
        return *m_context->firstError;
    if (m_node->kind == OsEncodingNode::Kind::Empty)
        return OsCodingMakeError(OsCodingError::invalidValue, codingPath(), "the value did not encode anything");
    return m_node->materialize();
}
