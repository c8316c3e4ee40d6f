#pragma once

#include "OsObject.h"

#include <memory>
#include <mutex>
#include <vector>

// The script application's account controller: who hears of account changes.
// Observers are held weakly.
class SCAAccountController : public OsObject {
public:
    static std::shared_ptr<SCAAccountController> sharedController();
    void addObserver(std::weak_ptr<OsObject>);
    void removeObserver(OsObject const*);
    std::vector<std::shared_ptr<OsObject>> observers() const;
    std::string className() const override { return "SCAAccountController"; }

private:
    SCAAccountController() = default;
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<OsObject>> m_observers;
};
