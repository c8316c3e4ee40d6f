#pragma once

#include "OsObject.h"

#include <cstdint>
#include <memory>
#include <string>

// One entry of the book's table of contents.
class ChapterEntity : public OsObject {
public:
    // href may carry a fragment ("#" and an anchor name).
    static std::shared_ptr<ChapterEntity> create(std::string href, std::string name, int64_t indentationLevel,
        int64_t absoluteOrder);

    std::string const& href() const { return m_href; }
    std::string const& name() const { return m_name; }
    int64_t indentationLevel() const { return m_indentationLevel; }
    int64_t absoluteOrder() const { return m_absoluteOrder; }

    // "<ChapterEntity>\n    href = ...\n    name = ...\n    indentationLevel = 0\n    absoluteOrder = 3".
    virtual std::string description() const;

protected:
    ChapterEntity(std::string href, std::string name, int64_t indentationLevel, int64_t absoluteOrder);

private:
    std::string m_href;
    std::string m_name;
    int64_t m_indentationLevel;
    int64_t m_absoluteOrder;
};
