#include "RDAudiobookPlayer.h"

#include "OsDispatch.h"

std::shared_ptr<RDAudiobookPlayer> RDAudiobookPlayer::sharedInstance()
{
    static auto shared = create();
    return shared;
}

std::shared_ptr<RDAudiobookPlayer> RDAudiobookPlayer::create()
{
    return std::shared_ptr<RDAudiobookPlayer>(new RDAudiobookPlayer);
}

void RDAudiobookPlayer::addObserver(std::weak_ptr<RDAudiobookObserver> observer)
{
    std::lock_guard lock(m_lock);
    m_observers.push_back(std::move(observer));
}

void RDAudiobookPlayer::removeObserver(RDAudiobookObserver const* observer)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [&](auto const& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == observer;
    });
}

std::optional<RDAudiobook> RDAudiobookPlayer::currentAudiobook() const
{
    std::lock_guard lock(m_lock);
    return m_current;
}

double RDAudiobookPlayer::positionInCurrentAudiobook() const
{
    std::lock_guard lock(m_lock);
    return m_position;
}

int64_t RDAudiobookPlayer::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

void RDAudiobookPlayer::setCurrentAudiobook(std::optional<RDAudiobook> audiobook, double position)
{
    std::lock_guard lock(m_lock);
    m_current = std::move(audiobook);
    m_position = position;
}

void RDAudiobookPlayer::setState(int64_t state)
{
    int64_t from;
    std::vector<std::shared_ptr<RDAudiobookObserver>> observers;
    {
        std::lock_guard lock(m_lock);
        from = m_state;
        m_state = state;
        for (auto const& weak : m_observers)
            if (auto observer = weak.lock())
                observers.push_back(std::move(observer));
    }
    for (auto const& observer : observers)
        observer->playerStateDidChangeFrom(*this, from, state);
}

std::shared_ptr<RDAudiobookPersistenceController> RDAudiobookPersistenceController::sharedInstance()
{
    static auto shared = std::shared_ptr<RDAudiobookPersistenceController>(new RDAudiobookPersistenceController);
    return shared;
}

void RDAudiobookPersistenceController::bookmarkTimeForAudiobook(RDAudiobook const& audiobook, std::function<void(double)> completion)
{
    double seconds = 0;
    {
        std::lock_guard lock(m_lock);
        if (auto found = m_bookmarks.find(audiobook.assetID); found != m_bookmarks.end())
            seconds = found->second;
    }
    if (completion)
        OsDispatchQueue::main()->async([completion = std::move(completion), seconds] { completion(seconds); });
}

void RDAudiobookPersistenceController::setBookmarkTime(std::string const& assetID, double seconds)
{
    std::lock_guard lock(m_lock);
    m_bookmarks[assetID] = seconds;
}

std::optional<RDAudiobookChapter> RDAudiobookPlayer::currentChapter() const
{
    std::lock_guard lock(m_lock);
    return m_chapter;
}

int64_t RDAudiobookPlayer::currentChapterIndex() const
{
    std::lock_guard lock(m_lock);
    return m_chapterIndex;
}

void RDAudiobookPlayer::setCurrentChapter(std::optional<RDAudiobookChapter> chapter, int64_t index)
{
    std::lock_guard lock(m_lock);
    m_chapter = std::move(chapter);
    m_chapterIndex = index;
}

std::vector<double> RDAudiobookPlayer::standardRates() const
{
    std::lock_guard lock(m_lock);
    return m_standardRates;
}

void RDAudiobookPlayer::setStandardRates(std::vector<double> rates)
{
    std::lock_guard lock(m_lock);
    m_standardRates = std::move(rates);
}
