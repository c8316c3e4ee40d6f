#pragma once

#include "OsItemProvider.h"

// One item of a drag: its provider and what the source application attached.
class OsDragItem : public OsObject {
public:
    static std::shared_ptr<OsDragItem> create(std::shared_ptr<OsItemProvider> itemProvider)
    {
        std::shared_ptr<OsDragItem> item(new OsDragItem);
        item->m_itemProvider = std::move(itemProvider);
        return item;
    }
    std::shared_ptr<OsItemProvider> const& itemProvider() const { return m_itemProvider; }
    // What the dragging view attached for views of the same application.
    std::shared_ptr<OsObject> const& localObject() const { return m_localObject; }
    void setLocalObject(std::shared_ptr<OsObject> object) { m_localObject = std::move(object); }

private:
    OsDragItem() = default;
    std::shared_ptr<OsItemProvider> m_itemProvider;
    std::shared_ptr<OsObject> m_localObject;
};
