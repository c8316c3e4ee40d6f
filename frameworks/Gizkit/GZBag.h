#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

inline constexpr char const* GZBagErrorDomain = "GZBagErrorDomain";
enum class GZBagError : int64_t { TimedOut = 1, MissingValue = 2 };

class GZBag;

// One value of the bag, answered once the bag has loaded.
class GZBagValuePromise : public OsObject {
public:
    // The completion runs once on the main queue: with the value, with
    // MissingValue when the loaded bag lacks the key, or with TimedOut when
    // the bag has not loaded within the time-out.
    void resultWithTimeout(double seconds, std::function<void(OsResult<OsValue>)> completion);

private:
    friend class GZBag;
    GZBagValuePromise() = default;
    std::weak_ptr<GZBag> m_bag;
    std::string m_key;
};

// The store's configuration bag: a dictionary of values that the store hands
// out once loaded. Nothing loads it while the device has no store
// connection, so its promises time out.
class GZBag : public OsObject {
public:
    static std::shared_ptr<GZBag> defaultBag();
    static std::shared_ptr<GZBag> create();

    std::shared_ptr<GZBagValuePromise> valuePromise(std::string key);
    // The loaded values; waiting promises are answered.
    void setLoadedValues(OsDictionary values);
    bool isLoaded() const;
    std::string className() const override { return "GZBag"; }

private:
    friend class GZBagValuePromise;
    using Waiter = std::function<void(OsDictionary const*)>;
    GZBag() = default;
    mutable std::mutex m_lock;
    std::optional<OsDictionary> m_values;
    std::vector<Waiter> m_waiters;
};
