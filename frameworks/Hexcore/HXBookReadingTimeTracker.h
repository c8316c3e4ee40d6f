#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "OsObject.h"

#include <memory>
#include <cstdint>
#include <mutex>
#include <vector>

// Tracks reading time per book; asks its library delegate which book is which.
class HXBookReadingTimeTracker : public OsObject {
public:
    static std::shared_ptr<HXBookReadingTimeTracker> sharedInstance();

    std::shared_ptr<OsObject> libraryDelegate() const
    {
        std::lock_guard lock(m_lock);
        return m_libraryDelegate.lock();
    }
    // Held weakly.
    void setLibraryDelegate(std::weak_ptr<OsObject> delegate)
    {
        std::lock_guard lock(m_lock);
        m_libraryDelegate = std::move(delegate);
    }
    // The tracker's own list of recently read books: emptied of what no
    // longer belongs there, then filled up to a count.
    void purgeRecentBooks()
    {
        std::lock_guard lock(m_lock);
        ++m_purgeCount;
    }
    void seedRecentBooksList(int64_t limit)
    {
        std::lock_guard lock(m_lock);
        m_seededLimits.push_back(limit);
    }
    int64_t purgeCount() const
    {
        std::lock_guard lock(m_lock);
        return m_purgeCount;
    }
    std::vector<int64_t> seededLimits() const
    {
        std::lock_guard lock(m_lock);
        return m_seededLimits;
    }
    // Reading sessions: one per stretch of reading a book. Event types: 0
    // opened, 4 came to the front (begin); 2 another book or the current
    // book took over, 3 went to the background (end). Reading-feature flags:
    // 1 a flowing book, 2 a picture book.
    struct Session {
        std::string assetID;
        std::string sessionID;
        int64_t beginEventType { 0 };
        std::optional<int64_t> endEventType;
        uint64_t readingFeatureFlags { 0 };
    };
    void trackReadingSessionBeganWithAssetID(std::string const& assetID, std::string const& sessionID, int64_t eventType, uint64_t flags,
        std::function<void(bool)> completion = {})
    {
        {
            std::lock_guard lock(m_lock);
            m_sessions.push_back({ assetID, sessionID, eventType, std::nullopt, flags });
        }
        if (completion)
            completion(true);
    }
    // The completion gets whether the session was being tracked.
    void trackReadingSessionEndedWithAssetID(std::string const& assetID, std::string const& sessionID, int64_t eventType, uint64_t,
        std::function<void(bool)> completion = {})
    {
        bool tracked = false;
        {
            std::lock_guard lock(m_lock);
            for (auto& session : m_sessions) {
                if (session.assetID == assetID && session.sessionID == sessionID && !session.endEventType) {
                    session.endEventType = eventType;
                    tracked = true;
                }
            }
        }
        if (completion)
            completion(tracked);
    }
    // A book read long enough counts as engaged with.
    void promoteTrackedAsset(std::string const& assetID, bool promoteIfNotTracked)
    {
        std::lock_guard lock(m_lock);
        bool tracked = std::ranges::any_of(m_sessions, [&](Session const& session) { return session.assetID == assetID; });
        if (tracked || promoteIfNotTracked)
            m_promoted.push_back(assetID);
    }
    std::vector<Session> sessions() const
    {
        std::lock_guard lock(m_lock);
        return m_sessions;
    }
    std::vector<std::string> promotedAssetIDs() const
    {
        std::lock_guard lock(m_lock);
        return m_promoted;
    }
    std::string className() const override { return "HXBookReadingTimeTracker"; }

private:
    HXBookReadingTimeTracker() = default;
    mutable std::mutex m_lock;
    std::weak_ptr<OsObject> m_libraryDelegate;
    int64_t m_purgeCount { 0 };
    std::vector<int64_t> m_seededLimits;
    std::vector<Session> m_sessions;
    std::vector<std::string> m_promoted;
};
