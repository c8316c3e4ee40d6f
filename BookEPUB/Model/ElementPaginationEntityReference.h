#pragma once

#include "ElementEntityReference.h"
#include "OsObject.h"

#include <memory>
#include <string>
#include <vector>

// Base of the six page-side reference classes. The reference owns its entity;
// the entity keeps only page offsets, so they form no cycle.
class ElementPaginationEntityReference : public OsObject, public ElementEntityReference {
public:
    std::vector<DocumentRelativeRect> const& rects() const override { return m_rects; }
    int64_t pageOffset() const override { return m_pageOffset; }
    std::shared_ptr<ElementEntity> const& entity() const override { return m_entity; }
    // The union of this reference's own rectangles (not the entity's).
    DocumentRelativeRect boundingRect() const override;
    // Asked of the entity each time.
    ElementEntityType entityType() const override { return m_entity->entityType(); }

    std::string description() const;

protected:
    ElementPaginationEntityReference(std::vector<DocumentRelativeRect> rects, int64_t pageOffset,
        std::shared_ptr<ElementEntity> entity);

private:
    std::vector<DocumentRelativeRect> m_rects;
    int64_t m_pageOffset;
    std::shared_ptr<ElementEntity> m_entity;
};
