#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// An observable value of the store UI that scripts read ("debugName" in
// its options names it in logs).
class MWUIDynamicValue : public OsObject {
public:
    using Observer = std::function<void(OsValue const&)>;
    static std::shared_ptr<MWUIDynamicValue> create(OsValue value, OsDictionary options);

    OsValue value() const;
    OsDictionary const& options() const { return m_options; }
    std::string debugName() const;
    // Stores the value and tells the observers, changed or not.
    void updateValue(OsValue value);
    // Stores and tells only when the value differs from the stored one.
    void updateWithValueIfChanged(OsValue value);
    void addObserver(Observer observer);
    // How many times observers were told (tests and logs).
    int64_t updateCount() const;

    std::string className() const override { return "MWUIDynamicValue"; }

private:
    MWUIDynamicValue() = default;
    mutable std::mutex m_lock;
    OsValue m_value;
    OsDictionary m_options;
    std::vector<Observer> m_observers;
    int64_t m_updates { 0 };
};
