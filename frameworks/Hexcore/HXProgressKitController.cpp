#include "HXProgressKitController.h"

std::shared_ptr<HXProgressKitController> HXProgressKitController::sharedController()
{
    static auto controller = create();
    return controller;
}

std::shared_ptr<HXProgressKitController> HXProgressKitController::create()
{
    return std::shared_ptr<HXProgressKitController>(new HXProgressKitController);
}

HXProgressKitController::BookState& HXProgressKitController::book(std::string const& assetID)
{
    for (auto& entry : m_books) {
        if (entry.first == assetID)
            return entry.second;
    }
    m_books.emplace_back(assetID, BookState {});
    return m_books.back().second;
}

void HXProgressKitController::activateChapterForBook(std::string const& assetID, std::string const& chapterID, std::string const& title,
    Completion completion)
{
    {
        std::lock_guard guard(m_lock);
        auto& state = book(assetID);
        state.activeChapterID = chapterID;
        state.activeChapterTitle = title;
    }
    if (completion)
        completion();
}

void HXProgressKitController::updateBookProgress(std::string const& assetID, Completion completion)
{
    {
        std::lock_guard guard(m_lock);
        ++book(assetID).progressUpdates;
    }
    if (completion)
        completion();
}

void HXProgressKitController::buildContextTreeForBook(std::vector<OsDictionary> entries, std::string const& assetID, Completion completion)
{
    {
        std::lock_guard guard(m_lock);
        book(assetID).contextTree = std::move(entries);
    }
    if (completion)
        completion();
}

HXProgressKitController::BookState HXProgressKitController::stateForBook(std::string const& assetID) const
{
    std::lock_guard guard(m_lock);
    for (auto const& entry : m_books) {
        if (entry.first == assetID)
            return entry.second;
    }
    return {};
}
