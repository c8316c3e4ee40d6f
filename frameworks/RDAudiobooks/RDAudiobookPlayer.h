#pragma once

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class RDAudiobookPlayer;

struct RDAudiobook {
    std::string assetID;
    double duration { 0 };   // seconds
    bool operator==(RDAudiobook const&) const = default;
};

struct RDAudiobookChapter {
    std::string title;
    double startTime { 0 }; // seconds into the audiobook
    bool operator==(RDAudiobookChapter const&) const = default;
};

// States: 2 playing; 3 paused and 4 stopped (playback at rest).
class RDAudiobookObserver {
public:
    virtual ~RDAudiobookObserver() = default;
    virtual void playerStateDidChangeFrom(RDAudiobookPlayer&, int64_t from, int64_t to) = 0;
};

// The audiobook player of the process as its observers see it.
class RDAudiobookPlayer : public OsObject {
public:
    static std::shared_ptr<RDAudiobookPlayer> sharedInstance();
    static std::shared_ptr<RDAudiobookPlayer> create();

    void addObserver(std::weak_ptr<RDAudiobookObserver> observer);
    void removeObserver(RDAudiobookObserver const* observer);

    std::optional<RDAudiobook> currentAudiobook() const;
    double positionInCurrentAudiobook() const;
    int64_t state() const;
    void setCurrentAudiobook(std::optional<RDAudiobook> audiobook, double position);
    std::optional<RDAudiobookChapter> currentChapter() const;
    int64_t currentChapterIndex() const;
    void setCurrentChapter(std::optional<RDAudiobookChapter> chapter, int64_t index);
    // The playback rates the player offers, slowest first.
    std::vector<double> standardRates() const;
    void setStandardRates(std::vector<double>);
    // Tells the observers (on the calling thread, the main thread).
    void setState(int64_t state);

    std::string className() const override { return "RDAudiobookPlayer"; }

private:
    RDAudiobookPlayer() = default;
    mutable std::mutex m_lock;
    std::vector<std::weak_ptr<RDAudiobookObserver>> m_observers;
    std::optional<RDAudiobook> m_current;
    std::optional<RDAudiobookChapter> m_chapter;
    int64_t m_chapterIndex { 0 };
    std::vector<double> m_standardRates { 0.75, 1.0, 1.25, 1.5, 2.0 };
    double m_position { 0 };
    int64_t m_state { 0 };
};

// Where the player keeps each audiobook's bookmark (seconds heard).
class RDAudiobookPersistenceController : public OsObject {
public:
    static std::shared_ptr<RDAudiobookPersistenceController> sharedInstance();
    // The completion runs on the main queue.
    void bookmarkTimeForAudiobook(RDAudiobook const& audiobook, std::function<void(double)> completion);
    void setBookmarkTime(std::string const& assetID, double seconds);
    std::string className() const override { return "RDAudiobookPersistenceController"; }

private:
    RDAudiobookPersistenceController() = default;
    std::mutex m_lock;
    std::map<std::string, double> m_bookmarks;
};
