#pragma once

#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The ambient light level as the book core sees it: whether the
// surroundings are dark, and the observers told of every change. The
// platform has no ambient-light sensor, so the state changes only when it
// is set (by the reader's settings or a test).
class HXLightLevelController : public OsObject {
public:
    using ChangeHandler = std::function<void(bool wasLowLight, bool isLowLight)>;

    static std::shared_ptr<HXLightLevelController> sharedInstance();
    static std::shared_ptr<HXLightLevelController> create();

    bool isLowLight() const;
    // Tells every observer, also when the state stays the same.
    void setLowLight(bool);
    // The observer is compared by identity; its handler runs on the thread
    // that changes the state.
    void addObserver(void const* observer, ChangeHandler);
    void removeObserver(void const* observer);
    size_t observerCount() const;
    std::string className() const override { return "HXLightLevelController"; }

private:
    HXLightLevelController() = default;
    mutable std::mutex m_lock;
    bool m_lowLight { false };
    std::vector<std::pair<void const*, ChangeHandler>> m_observers;
};
