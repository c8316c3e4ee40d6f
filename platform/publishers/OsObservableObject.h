#pragma once

#include "OsPassthroughSubject.h"
#include "OsPublisher.h"

#include <memory>

// A base (mixin) of objects whose published properties announce every
// change on one object-wide publisher, before the property's own publisher
// emits and before the stored value changes. Published members opt in by
// naming their owner: OsPublished<bool> m_paginationComplete { this, false };
class OsObservableObject {
public:
    OsObservableObject();
    virtual ~OsObservableObject();
    OsObservableObject(OsObservableObject const&) = delete;
    OsObservableObject& operator=(OsObservableObject const&) = delete;

    OsPublisher<OsVoid> objectWillChange() const;
    // Announces a change by hand (for state that is not a published property).
    void sendObjectWillChange() const;

private:
    std::shared_ptr<OsPassthroughSubject<OsVoid>> m_objectWillChange;
};
