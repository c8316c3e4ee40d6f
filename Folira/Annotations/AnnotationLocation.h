#pragma once

#include <cstdint>
#include <string>

// Where one of the user's annotations is: its CFI, the identifier of its
// record and its spine document. The kind tells the reader whether to look
// for a bookmark or a highlight on the pages; the CFI serves when the
// pagination cannot answer.
struct AnnotationLocationFields {
    std::string cfiLocation;
    std::string annotationUUID;
    int64_t ordinal { 0 };
    bool operator==(AnnotationLocationFields const&) const = default;
};

struct AnnotationLocation {
    enum class Kind { bookmark, highlight };
    Kind kind { Kind::bookmark };
    AnnotationLocationFields fields;

    static AnnotationLocation bookmark(std::string cfiLocation, std::string annotationUUID, int64_t ordinal)
    {
        return { Kind::bookmark, { std::move(cfiLocation), std::move(annotationUUID), ordinal } };
    }
    static AnnotationLocation highlight(std::string cfiLocation, std::string annotationUUID, int64_t ordinal)
    {
        return { Kind::highlight, { std::move(cfiLocation), std::move(annotationUUID), ordinal } };
    }
    bool operator==(AnnotationLocation const&) const = default;
};
