#include "OsObservableObject.h"

OsObservableObject::OsObservableObject()
    : m_objectWillChange(OsPassthroughSubject<OsVoid>::create())
{
}

OsObservableObject::~OsObservableObject() = default;

OsPublisher<OsVoid> OsObservableObject::objectWillChange() const
{
    return m_objectWillChange->eraseToAnyPublisher();
}

void OsObservableObject::sendObjectWillChange() const
{
    m_objectWillChange->send();
}
