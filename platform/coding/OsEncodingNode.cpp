#include "OsEncodingNode.h"

#include "OsLog.h"

namespace OsEncodingNodeDetail {
constexpr size_t keyIndexThreshold = 16;

char const* kindName(OsEncodingNode::Kind kind)
{
    switch (kind) {
    case OsEncodingNode::Kind::Empty: return "nothing";
    case OsEncodingNode::Kind::Value: return "a single value";
    case OsEncodingNode::Kind::Keyed: return "a keyed container";
    case OsEncodingNode::Kind::Unkeyed: return "an unkeyed container";
    }
    return "?";
}
} // namespace OsEncodingNodeDetail

void OsEncodingNode::become(Kind newKind, OsCodingPathRef const& path)
{
    if (kind == newKind && newKind != Kind::Value)
        return;
    if (kind != Kind::Empty && kind != newKind) {
        OS_ASSERT_NONFATAL(false,
            std::string("coded form at \"") + OsCodingPathDescription(OsCodingPathOf(path)) + "\" asked for "
                + OsEncodingNodeDetail::kindName(newKind) + " after writing " + OsEncodingNodeDetail::kindName(kind));
    }
    kind = newKind;
    value = OsValue();
    keyed.clear();
    unkeyed.clear();
    m_keyIndex.reset();
}

std::shared_ptr<OsEncodingNode> OsEncodingNode::replaceChild(std::string_view key)
{
    auto child = std::make_shared<OsEncodingNode>();
    if (m_keyIndex) {
        auto it = m_keyIndex->find(std::string(key));
        if (it != m_keyIndex->end()) {
            keyed[it->second].second = child;
            return child;
        }
    } else {
        for (auto& entry : keyed) {
            if (entry.first == key) {
                entry.second = child;
                return child;
            }
        }
    }
    keyed.emplace_back(std::string(key), child);
    if (m_keyIndex) {
        m_keyIndex->emplace(keyed.back().first, keyed.size() - 1);
    } else if (keyed.size() > OsEncodingNodeDetail::keyIndexThreshold) {
        m_keyIndex = std::make_unique<std::unordered_map<std::string, size_t>>();
        for (size_t i = 0; i < keyed.size(); ++i)
            m_keyIndex->emplace(keyed[i].first, i);
    }
    return child;
}

std::shared_ptr<OsEncodingNode> OsEncodingNode::appendChild()
{
    unkeyed.push_back(std::make_shared<OsEncodingNode>());
    return unkeyed.back();
}

OsValue OsEncodingNode::materialize() const
{
    switch (kind) {
    case Kind::Value:
        return value;
    case Kind::Keyed: {
        OsDictionary dictionary;
        for (auto const& [key, child] : keyed)
            dictionary.set(key, child->materialize());
        return dictionary;
    }
    case Kind::Unkeyed: {
        OsArray array;
        array.reserve(unkeyed.size());
        for (auto const& child : unkeyed)
            array.push_back(child->materialize());
        return array;
    }
    case Kind::Empty:
        // A value whose encode() wrote nothing is an empty keyed object.
        return OsDictionary();
    }
    return OsValue();
}
