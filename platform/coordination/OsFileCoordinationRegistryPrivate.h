#pragma once

// Used by OsFileCoordinator only: the process-wide table of claims, the lock
// files shared with other processes, and the registered presenters.

#include "OsFilePresenter.h"
#include "OsResult.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OsFileCoordinator;

class OsFileCoordinationRegistry {
public:
    static OsFileCoordinationRegistry& shared();

    struct Item {
        std::string path;   // canonical absolute path
        bool writing;
    };

    // Waits until no other thread holds a conflicting claim (and no earlier
    // conflicting request of another thread waits, so writers are not
    // starved), then holds the claims. Answers the request's token, or a
    // Cancelled error when the coordinator is cancelled while waiting. The
    // items' paths follow moves reported while waiting; granted() gives them.
    OsResult<uint64_t> acquire(std::vector<Item> items, OsFileCoordinator const* coordinator);
    std::vector<Item> granted(uint64_t token);
    void release(uint64_t token);
    void cancel(OsFileCoordinator const* coordinator);
    // The coordinator went away.
    void forget(OsFileCoordinator const* coordinator);
    void itemDidMove(std::string const& oldPath, std::string const& newPath);
    // Claims waiting to be granted (for tests that must know a claim waits).
    size_t waitingCount() const;

    // Lock files: acquires the cross-process locks the items need (in one
    // global order), answering a token for releaseLockFiles.
    OsResult<uint64_t> acquireLockFiles(std::vector<Item> const& items, OsFileCoordinator const* coordinator);
    void releaseLockFiles(uint64_t token);

    void addPresenter(std::shared_ptr<OsFilePresenter> const&);
    void removePresenter(OsFilePresenter const*);
    std::vector<std::shared_ptr<OsFilePresenter>> presenters();

    // After fork(), in the child: the parent's threads and lock descriptors
    // are not the child's.
    void resetAfterFork();
    void lockForFork();
    void unlockAfterFork();

private:
    OsFileCoordinationRegistry();

    struct Request {
        uint64_t token;
        uint64_t sequence;
        std::vector<Item> items;
        std::thread::id thread;
        OsFileCoordinator const* coordinator;
        bool granted { false };
        bool cancelled { false };
    };
    bool grantable(Request const&) const;
    bool threadHoldsClaim(std::thread::id) const;

    struct LockFile {
        int fd { -1 };
        int heldMode { 0 };      // 0 none, 1 shared, 2 exclusive
        int holders { 0 };
        bool acquiring { false };
    };
    OsStatus lockFile(std::string const& path, int mode, OsFileCoordinator const* coordinator);
    void unlockFile(std::string const& path);
    bool isCancelled(OsFileCoordinator const*, uint64_t sinceGeneration) const;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Request> m_requests;
    uint64_t m_nextToken { 1 };
    uint64_t m_nextSequence { 1 };
    std::map<OsFileCoordinator const*, uint64_t> m_cancelGenerations;

    std::map<std::string, LockFile> m_lockFiles;
    std::map<uint64_t, std::vector<std::string>> m_heldLockFiles;

    std::vector<std::pair<OsFilePresenter const*, std::weak_ptr<OsFilePresenter>>> m_presenters;
};
