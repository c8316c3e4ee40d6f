#pragma once

#include "AnnotationChange.h"
#include "AnnotationEntity.h"
#include "HighlightAnnotationEntity.h"
#include "OsPublisher.h"

#include <map>
#include <memory>
#include <string>

class BookAnnotationEntity;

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
};
