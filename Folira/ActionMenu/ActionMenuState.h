#pragma once

#include <memory>
#include <string>
#include <variant>

class ChapterScrubbingState;

// The action menu's state. The two chapter-scrub cases share (not copy)
// their scrubbing state.
struct ActionMenuState {
    struct PreparingChapterScrubAnimation {
        std::shared_ptr<ChapterScrubbingState> chapterScrubbingState;
    };
    struct AnimatingToPage {
        std::shared_ptr<ChapterScrubbingState> chapterScrubbingState;
    };
    struct Closed { };
    struct Open { };
    struct FlippingToPage { };
    struct Scrubbing { };
    struct TableOfContents { };
    using Value = std::variant<PreparingChapterScrubAnimation, AnimatingToPage, Closed, Open, FlippingToPage, Scrubbing, TableOfContents>;

    Value value { Closed {} };

    static ActionMenuState preparingChapterScrubAnimation(std::shared_ptr<ChapterScrubbingState> s) { return { PreparingChapterScrubAnimation { std::move(s) } }; }
    static ActionMenuState animatingToPage(std::shared_ptr<ChapterScrubbingState> s) { return { AnimatingToPage { std::move(s) } }; }
    static ActionMenuState closed() { return { Closed {} }; }
    static ActionMenuState open() { return { Open {} }; }
    static ActionMenuState flippingToPage() { return { FlippingToPage {} }; }
    static ActionMenuState scrubbing() { return { Scrubbing {} }; }
    static ActionMenuState tableOfContents() { return { TableOfContents {} }; }

    template<class Case> bool is() const { return std::holds_alternative<Case>(value); }
    bool isClosed() const { return is<Closed>(); }
    bool isOpen() const { return is<Open>(); }
    bool isScrubbing() const { return is<FlippingToPage>() || is<Scrubbing>(); }
    bool isAnimatingChapterScrub() const { return is<PreparingChapterScrubAnimation>() || is<AnimatingToPage>(); }
    // The payload of the two chapter-scrub cases, else none.
    std::shared_ptr<ChapterScrubbingState> chapterScrubbingState() const;

    std::string description() const;
    // Same case; for the chapter-scrub cases, equal scrubbing states.
    bool operator==(ActionMenuState const&) const;
};
