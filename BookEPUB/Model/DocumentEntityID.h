#pragma once

#include "OsDecoder.h"
#include "OsEncoder.h"

#include <cstdint>
#include <functional>
#include <string>

// The identity of a spine document: its ordinal. It is the coordinate base of
// every document-relative point and rectangle. Coded as a keyed container
// with the single key "value".
struct DocumentEntityID {
    int64_t value { 0 };

    DocumentEntityID() = default;
    // No validation: any ordinal, -1 (outside the spine) included.
    explicit DocumentEntityID(int64_t ordinal) : value(ordinal) { }

    bool operator==(DocumentEntityID const&) const = default;

    // "DocumentEntityID(7)".
    std::string description() const;

    void encode(OsEncoder&) const;
    static OsResult<DocumentEntityID> decode(OsDecoder&);
};

template<> struct std::hash<DocumentEntityID> {
    size_t operator()(DocumentEntityID const& id) const { return std::hash<int64_t> {}(id.value); }
};
