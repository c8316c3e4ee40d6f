#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

inline constexpr char const* HXTransactionNameShowAsset = "HXTransactionNameShowAsset";
inline constexpr char const* HXTransactionNameShowURL = "HXTransactionNameShowURL";

// A user-initiated request to show something: which scene controller it came
// from and where it should land. Whoever carries it out completes it; those
// who wait on it hear so once.
class HXTransaction : public OsObject {
public:
    static std::shared_ptr<HXTransaction> create(std::string name, OsDictionary info, std::shared_ptr<OsObject> context,
        std::shared_ptr<OsObject> originatingSceneController, std::optional<OsValue> targetSceneDescriptor);

    std::string const& name() const { return m_name; }
    OsDictionary const& info() const { return m_info; }
    std::shared_ptr<OsObject> context() const { return m_context; }
    std::shared_ptr<OsObject> originatingSceneController() const { return m_originating.lock(); }
    std::optional<OsValue> const& targetSceneDescriptor() const { return m_targetSceneDescriptor; }

    std::shared_ptr<OsObject> targetSceneController() const;
    // Setting the target runs the blocks that required one.
    void setTargetSceneController(std::shared_ptr<OsObject> const&);
    // Runs the block (on the calling thread) once a target scene controller is set.
    void requireTargetSceneController(std::function<void()> block);

    // Runs the block and then completes the transaction.
    void commit(std::function<void()> block);
    void complete();
    bool isCompleted() const;
    // Runs at once when the transaction already completed.
    void whenCompleted(std::function<void()> block);
    // Abandons a transaction that has not completed: its cancellation
    // handlers run once, and later commits run nothing.
    void cancel();
    bool isCancelled() const;
    // Runs at once when the transaction was already cancelled.
    void whenCancelled(std::function<void()> block);

    std::string className() const override { return "HXTransaction"; }

private:
    HXTransaction() = default;

    std::string m_name;
    OsDictionary m_info;
    std::shared_ptr<OsObject> m_context;
    std::weak_ptr<OsObject> m_originating;
    std::optional<OsValue> m_targetSceneDescriptor;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_target;
    bool m_hasTarget { false };
    bool m_completed { false };
    std::vector<std::function<void()>> m_targetWaiters;
    std::vector<std::function<void()>> m_completionWaiters;
    bool m_cancelled { false };
    std::vector<std::function<void()>> m_cancellationWaiters;
};
