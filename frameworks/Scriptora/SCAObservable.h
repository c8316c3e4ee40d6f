#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

// What the script application's shared objects have in common: a list of
// observers held weakly, each at most once, safe from any thread.
class SCAObservable : public OsObject {
public:
    void addObserver(std::weak_ptr<OsObject>);
    void removeObserver(OsObject const*);
    // The observers still alive, in the order they were added.
    std::vector<std::shared_ptr<OsObject>> observers() const;

protected:
    SCAObservable() = default;

private:
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<OsObject>> m_observers;
};
