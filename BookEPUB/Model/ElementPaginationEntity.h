#pragma once

#include "ElementEntity.h"
#include "OsCodable.h"
#include "OsObject.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// Base of the six element entity classes. Compared by identity. Each concrete
// class names its page-side reference class as `Reference`.
//
// Coded form (the same for every class): "uniqueIdentifier", "rects" (each a
// document-relative rectangle), "pageOffsets" (a list); the kind is not
// written, it follows from where the document stores the entity.
class ElementPaginationEntity : public OsObject, public ElementEntity {
public:
    std::string const& uniqueIdentifier() const override { return m_uniqueIdentifier; }
    // In the order given at creation; never empty, all in one document.
    std::vector<DocumentRelativeRect> const& rects() const override { return m_rects; }
    std::set<int64_t> const& pageOffsets() const override { return m_pageOffsets; }
    void setPageOffsets(std::set<int64_t> offsets) { m_pageOffsets = std::move(offsets); }

    // The union of the rectangles. Defined while they are not empty and share
    // one document (which creation and decoding ensure); otherwise a null
    // rectangle, after an assertion report.
    DocumentRelativeRect boundingRect() const override;

    void removeAllPageOffsets() { m_pageOffsets.clear(); }
    void addPageOffset(int64_t offset) { m_pageOffsets.insert(offset); }

    void encode(OsEncoder&) const override;
    std::string description() const override;

    // Decodes the coded form into a new object of class T.
    template<class T> static OsResult<std::shared_ptr<T>> decodeAs(OsDecoder& decoder)
    {
        auto fields = TRY(decodeFields(decoder));
        return T::create(std::move(fields.uniqueIdentifier), std::move(fields.rects), std::move(fields.pageOffsets));
    }

protected:
    ElementPaginationEntity(std::string uniqueIdentifier, std::vector<DocumentRelativeRect> rects,
        std::set<int64_t> pageOffsets);

private:
    struct Fields {
        std::string uniqueIdentifier;
        std::vector<DocumentRelativeRect> rects;
        std::set<int64_t> pageOffsets;
    };
    static OsResult<Fields> decodeFields(OsDecoder&);

    std::string m_uniqueIdentifier;
    std::vector<DocumentRelativeRect> m_rects;
    std::set<int64_t> m_pageOffsets;
};

// "[a, b]" of the elements' text forms.
template<class Range, class Describe> std::string ElementListText(Range const& range, Describe describe)
{
    std::string text = "[";
    bool first = true;
    for (auto const& element : range) {
        if (!first)
            text += ", ";
        text += describe(element);
        first = false;
    }
    return text + "]";
}
