#pragma once

#include "AnnotationEntity.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

// A change of the open book's bookmarks (over AnnotationEntity) or
// highlights (over HighlightAnnotationEntity): an object inserted, an object
// updated in place, a document loaded in bulk, an object removed.
template<class Annotation>
    requires std::derived_from<Annotation, AnnotationEntity>
struct AnnotationChange {
    struct Insert {
        std::shared_ptr<Annotation> annotation;
    };
    struct Update {
        std::string uniqueID;
        int64_t documentOrdinal;
    };
    struct Updates {
        int64_t documentOrdinal;
    };
    struct Delete {
        std::string uniqueID;
        int64_t documentOrdinal;
    };

    std::variant<Insert, Update, Updates, Delete> value;

    static AnnotationChange insert(std::shared_ptr<Annotation> annotation) { return { Insert { std::move(annotation) } }; }
    static AnnotationChange update(std::string uniqueID, int64_t documentOrdinal) { return { Update { std::move(uniqueID), documentOrdinal } }; }
    static AnnotationChange updates(int64_t documentOrdinal) { return { Updates { documentOrdinal } }; }
    static AnnotationChange remove(std::string uniqueID, int64_t documentOrdinal) { return { Delete { std::move(uniqueID), documentOrdinal } }; }

    // The inserted object's ordinal, else the payload's.
    int64_t documentOrdinal() const
    {
        return std::visit(
            [](auto const& change) -> int64_t {
                if constexpr (std::is_same_v<std::decay_t<decltype(change)>, Insert>)
                    return change.annotation->documentOrdinal();
                else
                    return change.documentOrdinal;
            },
            value);
    }
};
