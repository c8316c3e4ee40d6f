#pragma once

// Internal to the coded-form encoder: the tree that containers fill in,
// turned into an OsValue once encoding is over. Included by .cpp files only.

#include "OsCodableTraits.h"
#include "OsCodingError.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct OsEncodingContext {
    OsCodingRepresentation representation { OsCodingRepresentation::Native };
    std::optional<OsError> firstError;
};

struct OsEncodingNode {
    enum class Kind { Empty, Value, Keyed, Unkeyed };

    Kind kind { Kind::Empty };
    OsValue value;
    std::vector<std::pair<std::string, std::shared_ptr<OsEncodingNode>>> keyed;
    std::vector<std::shared_ptr<OsEncodingNode>> unkeyed;

    // Makes the node a container (or value) of the kind; a node that already
    // holds another kind is a misuse by the type's encode(), reported and
    // started afresh.
    void become(Kind, OsCodingPathRef const&);
    // The node stored under the key, new (appended) or replacing the old one
    // in its place.
    std::shared_ptr<OsEncodingNode> replaceChild(std::string_view key);
    std::shared_ptr<OsEncodingNode> appendChild();

    OsValue materialize() const;

private:
    std::unique_ptr<std::unordered_map<std::string, size_t>> m_keyIndex;
};
