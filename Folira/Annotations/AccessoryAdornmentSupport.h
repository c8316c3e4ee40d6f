#pragma once

#include "ContentLoading.h"
#include "HighlightAnnotationEntity.h"
#include "OsAnyCancellable.h"
#include "OsClock.h"
#include "OsGeometry.h"
#include "OsPublisher.h"
#include "PLHighlight.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BookContentLayoutController;
class OsView;
class Paginating;
class ReadingSettingsProviding;
struct BookThemeEntity;

// Shared pieces of the margin controllers of a shown document.
namespace AccessoryAdornmentSupport {

// A rectangle of a document in the view's coordinates: converted to the
// loader's interface space, then to the view. None when either step fails.
std::optional<OsRect> rectInView(BookContentLayoutController const*, DocumentRelativeRect const&, OsView const& view);
OsRect converted(UIRelativeRect const&, OsView const& view);
OsPoint converted(UIRelativePoint const&, OsView const& view);

// Milliseconds since the start, to the microsecond.
double elapsedMilliseconds(OsTimePoint start);

// One callback per turn of the main queue for any burst of the publishers'
// events; the subscriptions go into the cancellables.
void coalesceOnMainQueue(std::vector<OsPublisher<OsVoid>> const& publishers, std::function<void()> action,
    std::vector<OsAnyCancellable>& cancellables);

// Keeps a document's margin adornments in step: the theme applied now and
// on each later change, and one redraw per burst of the document's
// pagination, highlight and accessory-bounds changes. The subscriptions go
// into the cancellables.
void followThemeAndDocumentChanges(ReadingSettingsProviding*, Paginating*, BookContentLayoutController*, int64_t documentOrdinal,
    std::function<void(BookThemeEntity const&)> applyTheme, std::function<void()> redraw, std::vector<OsAnyCancellable>& cancellables);

}

// A highlight annotation as the book-core renderer reads it.
class RenderedHighlightAnnotation : public PLHighlightAnnotating {
public:
    explicit RenderedHighlightAnnotation(std::shared_ptr<HighlightAnnotationEntity> entity) : m_entity(std::move(entity)) { }
    std::shared_ptr<HighlightAnnotationEntity> const& entity() const { return m_entity; }
    std::string annotationUuid() const override { return m_entity->uniqueID(); }
    // The style's position in declaration order plus one.
    int64_t annotationStyle() const override { return int64_t(m_entity->style()) + 1; }
    OsDate annotationModificationDate() const override { return m_entity->modificationDate(); }
    bool annotationIsUnderline() const override { return m_entity->style() == AnnotationStyle::underline; }

private:
    std::shared_ptr<HighlightAnnotationEntity> m_entity;
};
