#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <string>

// A bookmark, and the base of every annotation object of the open book.
// Annotation objects are shared: collections, publishers and views hold the
// same instance, and an update changes that instance in place.
class AnnotationEntity : public OsObject {
public:
    static std::shared_ptr<AnnotationEntity> create(std::string uniqueID, int64_t documentOrdinal, std::string location,
        OsDate modificationDate);

    std::string const& uniqueID() const { return m_uniqueID; }
    int64_t documentOrdinal() const { return m_documentOrdinal; }
    OsDate modificationDate() const { return m_modificationDate; }
    void setModificationDate(OsDate date) { m_modificationDate = date; }
    // The annotation's CFI.
    std::string const& location() const { return m_location; }
    void setLocation(std::string location) { m_location = std::move(location); }

    // Takes the other entity's location; nothing else changes.
    virtual void updateFromAnnotationEntity(AnnotationEntity const&);

    // Multi-line text for logs, strings CFI-redacted.
    virtual std::string debugDescription() const;

protected:
    AnnotationEntity(std::string uniqueID, int64_t documentOrdinal, std::string location, OsDate modificationDate);

private:
    std::string m_uniqueID;
    int64_t m_documentOrdinal;
    OsDate m_modificationDate;
    std::string m_location;
};
