#pragma once

#include "OsObject.h"
#include "PageLocation.h"

#include <memory>
#include <string>

// A table-of-contents entry placed in the pagination: its title, the page on
// which it begins, its nesting depth and its position in the whole contents.
// Compared by identity. Coded as "name", "firstLocation", "indentationLevel",
// "absoluteOrder".
class ChapterPaginationEntity : public OsObject {
public:
    // The location must be one that was found: neither its ordinal nor its
    // page offset may be OsNotFound (a broken contract stops the program).
    static std::shared_ptr<ChapterPaginationEntity> create(std::string name, PageLocation firstLocation,
        int64_t indentationLevel, int64_t absoluteOrder);
    // Decoding does not apply the not-found check.
    static OsResult<std::shared_ptr<ChapterPaginationEntity>> decode(OsDecoder&);
    void encode(OsEncoder&) const;

    std::string const& name() const { return m_name; }
    PageLocation const& firstLocation() const { return m_firstLocation; }
    int64_t indentationLevel() const { return m_indentationLevel; }
    int64_t absoluteOrder() const { return m_absoluteOrder; }

    std::string description() const;

protected:
    ChapterPaginationEntity(std::string name, PageLocation firstLocation, int64_t indentationLevel, int64_t absoluteOrder);

private:
    std::string m_name;
    PageLocation m_firstLocation;
    int64_t m_indentationLevel;
    int64_t m_absoluteOrder;
};
