#include "QXJAccessibility.h"

#include "OsClassRegistry.h"
#include "OsLog.h"

#include <mutex>

namespace QXJAccessibilityDetail {
struct State {
    std::mutex lock;
    bool initialized { false };
    std::vector<std::string> requested;
};

State& state()
{
    static State shared;
    return shared;
}

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "Accessibility");
    return log;
}
}

void QXJAccessibilityInitialize()
{
    auto& state = QXJAccessibilityDetail::state();
    std::lock_guard lock(state.lock);
    state.initialized = true;
}

bool QXJAccessibilityIsInitialized()
{
    auto& state = QXJAccessibilityDetail::state();
    std::lock_guard lock(state.lock);
    return state.initialized;
}

void QXJAccessibilityInstallSafeCategory(std::string const& categoryName)
{
    auto& state = QXJAccessibilityDetail::state();
    std::lock_guard lock(state.lock);
    state.requested.push_back(categoryName);
    // Categories are registered by name when their views exist; the others
    // are skipped.
    if (!OsClassRegistry::isRegistered(categoryName))
        QXJAccessibilityDetail::log().debug("No safe category named {}", OsPublic(categoryName));
}

std::vector<std::string> QXJAccessibilityRequestedSafeCategories()
{
    auto& state = QXJAccessibilityDetail::state();
    std::lock_guard lock(state.lock);
    return state.requested;
}

bool QXJValidateClass(std::string const& className)
{
    if (OsClassRegistry::isRegistered(className))
        return true;
    QXJAccessibilityDetail::log().error("Validation error: class {} does not exist", OsPublic(className));
    return false;
}
