#pragma once

#include "OsError.h"
#include "OsObject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

inline constexpr char const* HXFutureErrorDomain = "HXFutureErrorDomain";
enum HXFutureError : int64_t { HXFutureErrorCancelled = 1 };

// A value that arrives later. Whoever waits (get) is called once, with the
// value and the error, on the thread that sets it (or at once when it is
// already set). The first set or cancel settles the future; later ones are
// ignored. Any thread.
template<class T> class HXMutableFutureValue : public OsObject {
public:
    using Block = std::function<void(std::optional<T> const&, std::optional<OsError> const&)>;

    static std::shared_ptr<HXMutableFutureValue> create() { return std::shared_ptr<HXMutableFutureValue>(new HXMutableFutureValue); }

    void set(std::optional<T> value, std::optional<OsError> error)
    {
        std::vector<Block> waiting;
        {
            std::lock_guard guard(m_lock);
            if (m_settled)
                return;
            m_settled = true;
            m_value = std::move(value);
            m_error = std::move(error);
            waiting.swap(m_waiting);
        }
        for (auto const& block : waiting)
            block(m_value, m_error);
    }
    // Ends the wait with the cancellation error.
    void cancel() { set(std::nullopt, OsError(HXFutureErrorDomain, HXFutureErrorCancelled, std::string("The future was cancelled"))); }

    void get(Block block)
    {
        {
            std::lock_guard guard(m_lock);
            if (!m_settled) {
                m_waiting.push_back(std::move(block));
                return;
            }
        }
        block(m_value, m_error);
    }
    // The value only when it is already there.
    std::optional<T> getNonBlocking() const
    {
        std::lock_guard guard(m_lock);
        return m_settled ? m_value : std::nullopt;
    }
    bool isSettled() const
    {
        std::lock_guard guard(m_lock);
        return m_settled;
    }
    std::string className() const override { return "HXMutableFutureValue"; }

private:
    HXMutableFutureValue() = default;
    mutable std::mutex m_lock;
    bool m_settled { false };
    std::optional<T> m_value;
    std::optional<OsError> m_error;
    std::vector<Block> m_waiting;
};
