#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ChapterScrubbingState;

// What the scrubber is being dragged through: pages around a starting page,
// the whole book by chapter (with its strip of page pictures), or nothing.
struct ScrubberState {
    enum class Kind { page, chapter, idle };
    Kind kind { Kind::idle };
    int64_t startingPageNumber { 0 };
    // Shared, not copied, by copies of a chapter value.
    std::shared_ptr<ChapterScrubbingState> chapterScrubbingState;

    static ScrubberState page(int64_t startingPageNumber) { return { Kind::page, startingPageNumber, nullptr }; }
    static ScrubberState chapter(std::shared_ptr<ChapterScrubbingState> state) { return { Kind::chapter, 0, std::move(state) }; }
    static ScrubberState const idle;

    bool isPaged() const { return kind == Kind::page; }
    bool isChapter() const { return kind == Kind::chapter; }
    bool isIdle() const { return kind == Kind::idle; }

    // Pages by their starting page; any two chapter values are equal.
    bool operator==(ScrubberState const& other) const
    {
        return kind == other.kind && (kind != Kind::page || startingPageNumber == other.startingPageNumber);
    }
    // "page starting at 7", "chapter" or "idle".
    std::string description() const
    {
        switch (kind) {
        case Kind::page: return "page starting at " + std::to_string(startingPageNumber);
        case Kind::chapter: return "chapter";
        case Kind::idle: break;
        }
        return "idle";
    }
    // A page scrub under way keeps its starting page.
    static ScrubberState makePaged(ScrubberState const& oldState, int64_t currentPageNumber)
    {
        return page(oldState.isPaged() ? oldState.startingPageNumber : currentPageNumber);
    }
};

inline ScrubberState const ScrubberState::idle {};
