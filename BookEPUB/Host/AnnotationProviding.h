#pragma once

#include "AnnotationChange.h"
#include "AnnotationEntity.h"
#include "AnnotationEventType.h"
#include "AnnotationStyle.h"
#include "HighlightAnnotationEntity.h"
#include "OsPublisher.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <memory>
#include <string>

class BookAnnotationEntity;
class HighlightAnnotationDetailEntity;

// The annotations of the open book as the reader engine reads them: the
// book's annotation entity, the changes of its bookmarks and highlights, and
// the upgrade of old annotation locations that the page scripts computed.
class AnnotationProviding {
public:
    virtual ~AnnotationProviding() = default;
    virtual std::shared_ptr<BookAnnotationEntity> bookAnnotationEntity() const = 0;
    virtual OsPublisher<AnnotationChange<AnnotationEntity>> bookmarkChangePublisher() const = 0;
    virtual OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightChangePublisher() const = 0;
    // Old location → new location, for annotations of the open book.
    virtual void upgradeAnnotationCFILocations(std::map<std::string, std::string> const& annotationCFILocations) = 0;

    // The user's bookmarks and highlights as the content module changes
    // them. A provider that stores none answers nothing and changes nothing;
    // its completions still run once, with nothing.
    virtual std::shared_ptr<HighlightAnnotationDetailEntity> highlightAnnotationDetail(std::string const& annotationUUID) const
    {
        return nullptr;
    }
    virtual AnnotationStyle currentHighlightStyle() const { return AnnotationStyle::yellow; }
    virtual void bookmark(std::string const& cfi, int64_t documentOrdinal, uint64_t pageOffset, AnnotationEventType) { }
    virtual void highlight(std::string const& cfi, std::string const& selectedText, std::string const& representativeText, AnnotationStyle,
        std::function<void(std::optional<std::string>)> completion)
    {
        completion(std::nullopt);
    }
    virtual void merge(std::vector<std::string> const& annotationUUIDs, std::string const& cfiLocation,
        std::function<void(std::optional<std::string>)> completion)
    {
        completion(std::nullopt);
    }
    virtual void deleteAnnotationsWithUUIDs(std::vector<std::string> const&) { }
    virtual void changeAnnotationStyle(std::string const& annotationUUID, AnnotationStyle) { }
    virtual void updateDefaultHighlight(AnnotationStyle) { }
};
