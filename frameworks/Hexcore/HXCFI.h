#pragma once

#include "OsResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// An EPUB canonical fragment identifier: a point
// ("epubcfi(/6/4[ch1]!/4/2/1:10)") or a range with a common parent and two
// local paths ("epubcfi(/6/4!/4,/2/1:1,/3:4)"). Values are immutable; every
// operation answers a new value. The second step of the path names the spine
// item (step 2 × index + 2), which is how readers find a position's document.
class HXCFI {
public:
    static constexpr int64_t NotFound = INT64_MAX;
    static constexpr char const* ErrorDomain = "HXCFIErrorDomain";
    enum class Error { InvalidSyntax = 1, InvalidSpineIndex = 2 };

    struct Step {
        int64_t index { 0 };
        std::string assertion;   // identifier assertion, unescaped
        bool indirect { false }; // reached through "!"
        bool operator==(Step const&) const = default;
    };
    struct Path {
        std::vector<Step> steps;
        std::optional<int64_t> offset;      // ":n" character offset
        std::optional<double> temporal;     // "~s"
        std::optional<std::string> spatial; // "@x:y", kept as written
        std::string textAssertion;          // the "[...]" after the offset, as written
        bool operator==(Path const&) const = default;
    };

    static OsResult<std::shared_ptr<HXCFI>> cfiWithString(std::string const&);
    static std::shared_ptr<HXCFI> unknownCFI();
    static std::string stringByEscapingString(std::string const&);

    bool isUnknown() const { return m_parent.steps.empty() && !m_isRange; }
    bool isRange() const { return m_isRange; }
    std::string string() const;
    // Assertions and text left out, for logs.
    std::string redactedString() const;
    std::string debugDescription() const;

    int64_t spineIndex() const;
    OsResult<std::shared_ptr<HXCFI>> cfiWithAdjustedSpineIndex(int64_t index) const;
    // The block gets the spine index and that step's assertion and answers a
    // new step value, or NotFound to keep the CFI as it is.
    std::shared_ptr<HXCFI> cfiWithSpineIndexAdjustedUsingAssertionBlock(std::function<int64_t(int64_t, std::string const&)> const&) const;

    // Points compare in reading order; a range compares by head, then tail.
    int compare(HXCFI const&) const;
    uint64_t hash() const;
    std::shared_ptr<HXCFI> copy() const { return std::make_shared<HXCFI>(*this); }

    std::shared_ptr<HXCFI> headCFI() const;
    std::shared_ptr<HXCFI> tailCFI() const;
    // A range (a point becomes the empty range at itself); nothing for a
    // path too short to split.
    std::shared_ptr<HXCFI> ensureRange() const;
    // The smallest range covering both.
    std::shared_ptr<HXCFI> unionWithCFI(HXCFI const&) const;
    // The range from the given head to this value's tail; nothing when the
    // head comes after the tail.
    std::shared_ptr<HXCFI> rebaseCFIWithHead(HXCFI const&) const;
    // This value's range cut to [head of `head`, tail of `tail`]; nothing
    // when they do not meet.
    std::shared_ptr<HXCFI> intersectWithRangeFromHeadOfToTailOf(HXCFI const& head, HXCFI const& tail) const;

    HXCFI() = default;
    explicit HXCFI(Path parent) : m_parent(std::move(parent)) { }
    HXCFI(Path parent, Path start, Path end)
        : m_parent(std::move(parent)), m_start(std::move(start)), m_end(std::move(end)), m_isRange(true) { }
    Path const& parent() const { return m_parent; }

private:
    Path fullHead() const;
    Path fullTail() const;
    static std::shared_ptr<HXCFI> rangeBetween(Path const& head, Path const& tail);

    Path m_parent;
    Path m_start;
    Path m_end;
    bool m_isRange { false };
};
