#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

class LYUDragController;
class OsDragSession;

class LYUDragControllerObserving {
public:
    virtual ~LYUDragControllerObserving() = default;
    virtual void dragControllerDragSessionDidEnd(LYUDragController&, std::shared_ptr<OsDragSession> const&) = 0;
};

// Hears the drags that start on template pages (store pages among them) and
// tells its observers when each ends. Observers are held weakly.
class LYUDragController : public OsObject {
public:
    static std::shared_ptr<LYUDragController> sharedInstance();
    void addObserver(std::weak_ptr<LYUDragControllerObserving>);
    void removeObserver(LYUDragControllerObserving const*);
    size_t observerCount() const;
    // A drag from a template page has ended.
    void dragSessionDidEnd(std::shared_ptr<OsDragSession> const&);
    std::string className() const override { return "LYUDragController"; }

private:
    LYUDragController() = default;
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<LYUDragControllerObserving>> m_observers;
};
