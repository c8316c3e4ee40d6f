#pragma once

#include "OsError.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Errors of coded forms and keyed archives.
inline constexpr char const* OsCodingErrorDomain = "OsCodingErrorDomain";
// User-info key of a coding error: the path of the value that failed
// ("pages[3].rect.x"), empty at the top level.
inline constexpr char const* OsCodingPathErrorKey = "OsCodingPath";

enum class OsCodingError : int64_t {
    keyNotFound = 1,      // a required key is absent
    typeMismatch = 2,     // the value has another kind than the one asked for
    valueNotFound = 3,    // null (or the end of a list) where a value is required
    dataCorrupted = 4,    // the value has the right kind but cannot be used, or the form is broken
    invalidValue = 5,     // encoding: a value the chosen form cannot hold
    classNotAllowed = 6,  // keyed archives: an object of a class the reader did not allow
};

// One step of a coding path: the key of a keyed container or the index of
// an element of an unkeyed one.
struct OsCodingKey {
    std::string stringValue;
    std::optional<int64_t> intValue;

    static OsCodingKey key(std::string_view name) { return { std::string(name), std::nullopt }; }
    static OsCodingKey index(int64_t i) { return { "Index " + std::to_string(i), i }; }
    bool operator==(OsCodingKey const&) const = default;
};
using OsCodingPath = std::vector<OsCodingKey>;

// A path shared by a value and everything below it: each step points to its
// parent, so going one level down costs one small allocation and the full
// path is only spelled out when an error needs it.
struct OsCodingPathStep;
using OsCodingPathRef = std::shared_ptr<OsCodingPathStep const>;
struct OsCodingPathStep {
    OsCodingPathRef parent;
    OsCodingKey key;
};
inline OsCodingPathRef OsCodingPathAppending(OsCodingPathRef const& parent, OsCodingKey key)
{
    return std::make_shared<OsCodingPathStep const>(OsCodingPathStep { parent, std::move(key) });
}
OsCodingPath OsCodingPathOf(OsCodingPathRef const&);

// "pages[3].rect.x"; the empty path gives "".
std::string OsCodingPathDescription(OsCodingPath const&);

// An error of OsCodingErrorDomain whose description leads with the path:
// "pages[3].rect.x: expected real, found string".
OsError OsCodingMakeError(OsCodingError, OsCodingPath const&, std::string const& message);
