#pragma once

#include "OsDispatch.h"
#include "OsNotificationObserver.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class OsOperationQueue;

// A notification: a name, the object that posted it (may be null) and a
// user-info dictionary.
struct OsNotification {
    std::string name;
    std::shared_ptr<OsObject> object;
    OsDictionary userInfo;

    // The object cast to the type the observer expects; null when absent or of another type.
    template<class T> std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object); }
};

// The process's notification center. Posting is synchronous: when post
// returns, every observer has run. An observer registered with a queue runs
// on that queue (the poster waits for it, as on the platform; on the queue
// itself it runs at once); without a queue it runs on the posting thread.
// Observers run in the order they were added; one removed while a post is
// under way is not called any more. Observers match by name (none: every
// name) and by object (none: every object; the object is held weakly and
// compared by identity). Safe to use from any thread.
class OsNotificationCenter : public OsObject {
public:
    using Block = std::function<void(OsNotification const&)>;

    static std::shared_ptr<OsNotificationCenter> defaultCenter();
    static std::shared_ptr<OsNotificationCenter> create();
    ~OsNotificationCenter() override;

    // The center keeps the observer until it is removed (the token's
    // destruction does not remove it; keep the token to remove it, or use
    // OsScopedNotificationObserver).
    OsNotificationObserverRef addObserverForName(std::optional<std::string> name, std::shared_ptr<OsObject> const& object,
        std::shared_ptr<OsOperationQueue> const& queue, Block block);
    OsNotificationObserverRef addObserverForName(std::optional<std::string> name, std::shared_ptr<OsObject> const& object,
        OsDispatchQueueRef const& queue, Block block);
    OsNotificationObserverRef addObserverForName(std::optional<std::string> name, std::shared_ptr<OsObject> const& object,
        std::nullptr_t, Block block);

    // Target-and-method observation: the observer is held weakly and drops
    // out on its own once it is gone; removeObserver(observer, ...) ends it
    // earlier.
    template<class T>
    void addObserver(std::shared_ptr<T> const& observer, void (T::*method)(OsNotification const&),
        std::optional<std::string> name, std::shared_ptr<OsObject> const& object = nullptr)
    {
        std::weak_ptr<T> weak = observer;
        addTargetObserver(std::static_pointer_cast<void const>(observer), std::move(name), object,
            [weak, method](OsNotification const& notification) {
                if (auto strong = weak.lock())
                    ((*strong).*method)(notification);
            });
    }
    // Every observation of the target, or those of one name and/or object.
    void removeObserver(std::shared_ptr<void const> const& target, std::optional<std::string> const& name = std::nullopt,
        std::shared_ptr<OsObject> const& object = nullptr);

    void removeObserver(OsNotificationObserverRef const& token);

    void postNotification(OsNotification const&);
    void postNotificationName(std::string name, std::shared_ptr<OsObject> object = nullptr, OsDictionary userInfo = {});

    struct Impl;

private:
    OsNotificationCenter();
    void addTargetObserver(std::shared_ptr<void const> const& target, std::optional<std::string> name,
        std::shared_ptr<OsObject> const& object, Block block);
    std::unique_ptr<Impl> m_impl;
};
