#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

// The script application's store: whose purchases and sign-ins it tells.
// Observers are held weakly.
class SCAStore : public OsObject {
public:
    static std::shared_ptr<SCAStore> sharedInstance();
    void addObserver(std::weak_ptr<OsObject>);
    void removeObserver(OsObject const*);
    std::vector<std::shared_ptr<OsObject>> observers() const;
    std::string className() const override { return "SCAStore"; }

private:
    SCAStore() = default;
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<OsObject>> m_observers;
};
