#include "HXCFI.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

namespace HXCFIDetail {

constexpr size_t maximumLength = 64 * 1024;
constexpr size_t maximumSteps = 512;

bool isSpecial(char c)
{
    return c == '^' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=';
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) { }
    bool atEnd() const { return m_position >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_position;
        return true;
    }
    std::optional<int64_t> integer()
    {
        size_t begin = m_position;
        while (!atEnd() && m_text[m_position] >= '0' && m_text[m_position] <= '9')
            ++m_position;
        if (begin == m_position || m_position - begin > 15)
            return std::nullopt;
        int64_t value = 0;
        std::from_chars(m_text.data() + begin, m_text.data() + m_position, value);
        return value;
    }
    std::optional<std::string> number()
    {
        size_t begin = m_position;
        while (!atEnd() && ((m_text[m_position] >= '0' && m_text[m_position] <= '9') || m_text[m_position] == '.'))
            ++m_position;
        if (begin == m_position)
            return std::nullopt;
        return std::string(m_text.substr(begin, m_position - begin));
    }
    // "[...]" with "^" escapes; the text without its escapes, or as written
    // (text-location assertions keep their ";" and "=" syntax).
    std::optional<std::string> assertion(bool raw = false)
    {
        if (!take('['))
            return std::string();
        std::string value;
        while (!atEnd()) {
            char c = m_text[m_position++];
            if (c == '^') {
                if (atEnd())
                    return std::nullopt;
                if (raw)
                    value += c;
                value += m_text[m_position++];
            } else if (c == ']') {
                return value;
            } else if (c == '[') {
                return std::nullopt;
            } else {
                value += c;
            }
        }
        return std::nullopt;
    }

private:
    std::string_view m_text;
    size_t m_position { 0 };
};

// A path, or a local path of a range (which may hold only a terminal).
bool readPath(Reader& reader, HXCFI::Path& path, bool allowEmptySteps)
{
    while (reader.peek() == '/' || reader.peek() == '!') {
        HXCFI::Step step;
        step.indirect = reader.take('!');
        if (!reader.take('/'))
            return false;
        auto index = reader.integer();
        auto assertion = reader.assertion();
        if (!index || !assertion || path.steps.size() >= maximumSteps)
            return false;
        step.index = *index;
        step.assertion = *assertion;
        path.steps.push_back(std::move(step));
    }
    if (reader.take(':')) {
        auto offset = reader.integer();
        auto assertion = reader.assertion(true);
        if (!offset || !assertion)
            return false;
        path.offset = *offset;
        path.textAssertion = *assertion;
    } else {
        if (reader.take('~')) {
            auto value = reader.number();
            if (!value)
                return false;
            path.temporal = std::strtod(value->c_str(), nullptr);
        }
        if (reader.take('@')) {
            auto x = reader.number();
            if (!x || !reader.take(':'))
                return false;
            auto y = reader.number();
            if (!y)
                return false;
            path.spatial = *x + ":" + *y;
        }
    }
    return allowEmptySteps ? (!path.steps.empty() || path.offset || path.temporal || path.spatial) : !path.steps.empty();
}

void writeAssertion(std::string& out, std::string const& assertion, bool redacted)
{
    if (assertion.empty() || redacted)
        return;
    out += '[' + HXCFI::stringByEscapingString(assertion) + ']';
}

void writePath(std::string& out, HXCFI::Path const& path, bool redacted)
{
    for (auto const& step : path.steps) {
        if (step.indirect)
            out += '!';
        out += '/' + std::to_string(step.index);
        writeAssertion(out, step.assertion, redacted);
    }
    if (path.offset) {
        out += ':' + std::to_string(*path.offset);
        if (!path.textAssertion.empty() && !redacted)
            out += '[' + path.textAssertion + ']';
    }
    if (path.temporal && std::isfinite(*path.temporal)) {
        // The shortest digits that read back as the same value, never with an
        // exponent: the grammar has none, and a media offset needs all its digits.
        char buffer[400];
        auto written = std::to_chars(buffer, buffer + sizeof buffer, *path.temporal, std::chars_format::fixed);
        if (written.ec == std::errc()) {
            out += '~';
            out.append(buffer, written.ptr);
        }
    }
    if (path.spatial)
        out += '@' + *path.spatial;
}

HXCFI::Path join(HXCFI::Path const& parent, HXCFI::Path const& local)
{
    HXCFI::Path path = parent;
    path.steps.insert(path.steps.end(), local.steps.begin(), local.steps.end());
    path.offset = local.offset;
    path.temporal = local.temporal;
    path.spatial = local.spatial;
    path.textAssertion = local.textAssertion;
    return path;
}

int comparePaths(HXCFI::Path const& a, HXCFI::Path const& b)
{
    size_t common = std::min(a.steps.size(), b.steps.size());
    for (size_t i = 0; i < common; ++i) {
        if (a.steps[i].index != b.steps[i].index)
            return a.steps[i].index < b.steps[i].index ? -1 : 1;
    }
    // An element comes before what is inside it.
    if (a.steps.size() != b.steps.size())
        return a.steps.size() < b.steps.size() ? -1 : 1;
    auto offsetA = a.offset.value_or(-1), offsetB = b.offset.value_or(-1);
    if (offsetA != offsetB)
        return offsetA < offsetB ? -1 : 1;
    auto timeA = a.temporal.value_or(-1), timeB = b.temporal.value_or(-1);
    if (timeA != timeB)
        return timeA < timeB ? -1 : 1;
    return 0;
}

}

OsResult<std::shared_ptr<HXCFI>> HXCFI::cfiWithString(std::string const& text)
{
    using namespace HXCFIDetail;
    auto invalid = [&] { return OsError(ErrorDomain, int(Error::InvalidSyntax), "Invalid CFI: " + text.substr(0, 200)); };
    std::string_view view(text);
    if (view.size() > maximumLength || !view.starts_with("epubcfi(") || !view.ends_with(")"))
        return invalid();
    view = view.substr(8, view.size() - 9);
    if (view.empty())
        return unknownCFI();
    Reader reader(view);
    Path parent;
    if (!readPath(reader, parent, false))
        return invalid();
    if (reader.atEnd())
        return std::make_shared<HXCFI>(std::move(parent));
    Path start, end;
    if (!reader.take(',') || !readPath(reader, start, true) || !reader.take(',') || !readPath(reader, end, true) || !reader.atEnd())
        return invalid();
    auto cfi = std::make_shared<HXCFI>(std::move(parent), std::move(start), std::move(end));
    if (comparePaths(cfi->fullHead(), cfi->fullTail()) > 0)
        return invalid();
    return cfi;
}

std::shared_ptr<HXCFI> HXCFI::unknownCFI()
{
    return std::make_shared<HXCFI>();
}

std::string HXCFI::stringByEscapingString(std::string const& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (HXCFIDetail::isSpecial(c))
            out += '^';
        out += c;
    }
    return out;
}

std::string HXCFI::string() const
{
    std::string out = "epubcfi(";
    HXCFIDetail::writePath(out, m_parent, false);
    if (m_isRange) {
        out += ',';
        HXCFIDetail::writePath(out, m_start, false);
        out += ',';
        HXCFIDetail::writePath(out, m_end, false);
    }
    return out + ')';
}

std::string HXCFI::redactedString() const
{
    std::string out = "epubcfi(";
    HXCFIDetail::writePath(out, m_parent, true);
    if (m_isRange) {
        out += ',';
        HXCFIDetail::writePath(out, m_start, true);
        out += ',';
        HXCFIDetail::writePath(out, m_end, true);
    }
    return out + ')';
}

std::string HXCFI::debugDescription() const
{
    return "<HXCFI " + string() + (isRange() ? " range" : "") + ">";
}

int64_t HXCFI::spineIndex() const
{
    auto head = fullHead();
    if (head.steps.size() < 2 || head.steps[1].index < 2)
        return NotFound;
    return (head.steps[1].index - 2) / 2;
}

OsResult<std::shared_ptr<HXCFI>> HXCFI::cfiWithAdjustedSpineIndex(int64_t index) const
{
    if (m_parent.steps.size() < 2 || index < 0 || index > (NotFound - 2) / 2)
        return OsError(ErrorDomain, int(Error::InvalidSpineIndex), "The CFI cannot take spine index " + std::to_string(index));
    auto cfi = std::make_shared<HXCFI>(*this);
    auto& step = cfi->m_parent.steps[1];
    if (step.index != 2 * index + 2) {
        step.index = 2 * index + 2;
        step.assertion.clear(); // it named the previous item
    }
    return cfi;
}

std::shared_ptr<HXCFI> HXCFI::cfiWithSpineIndexAdjustedUsingAssertionBlock(std::function<int64_t(int64_t, std::string const&)> const& block) const
{
    auto cfi = std::make_shared<HXCFI>(*this);
    if (!block || m_parent.steps.size() < 2)
        return cfi;
    auto newStep = block(spineIndex(), m_parent.steps[1].assertion);
    if (newStep != NotFound && newStep >= 0)
        cfi->m_parent.steps[1].index = newStep;
    return cfi;
}

HXCFI::Path HXCFI::fullHead() const
{
    return m_isRange ? HXCFIDetail::join(m_parent, m_start) : m_parent;
}

HXCFI::Path HXCFI::fullTail() const
{
    return m_isRange ? HXCFIDetail::join(m_parent, m_end) : m_parent;
}

int HXCFI::compare(HXCFI const& other) const
{
    if (auto head = HXCFIDetail::comparePaths(fullHead(), other.fullHead()))
        return head;
    return HXCFIDetail::comparePaths(fullTail(), other.fullTail());
}

uint64_t HXCFI::hash() const
{
    return std::hash<std::string>()(string());
}

std::shared_ptr<HXCFI> HXCFI::headCFI() const
{
    return std::make_shared<HXCFI>(fullHead());
}

std::shared_ptr<HXCFI> HXCFI::tailCFI() const
{
    return std::make_shared<HXCFI>(fullTail());
}

std::shared_ptr<HXCFI> HXCFI::rangeBetween(Path const& head, Path const& tail)
{
    // The common parent leaves at least one step in each local path.
    size_t limit = std::min(head.steps.size(), tail.steps.size());
    if (limit < 2)
        return nullptr;
    size_t common = 0;
    while (common < limit - 1 && head.steps[common] == tail.steps[common])
        ++common;
    if (common == 0)
        return nullptr;
    Path parent;
    parent.steps.assign(head.steps.begin(), head.steps.begin() + common);
    Path start = head, end = tail;
    start.steps.erase(start.steps.begin(), start.steps.begin() + common);
    end.steps.erase(end.steps.begin(), end.steps.begin() + common);
    return std::make_shared<HXCFI>(std::move(parent), std::move(start), std::move(end));
}

std::shared_ptr<HXCFI> HXCFI::ensureRange() const
{
    if (isRange())
        return std::make_shared<HXCFI>(*this);
    if (m_parent.steps.size() < 2)
        return nullptr;
    return rangeBetween(m_parent, m_parent);
}

std::shared_ptr<HXCFI> HXCFI::unionWithCFI(HXCFI const& other) const
{
    auto head = HXCFIDetail::comparePaths(fullHead(), other.fullHead()) <= 0 ? fullHead() : other.fullHead();
    auto tail = HXCFIDetail::comparePaths(fullTail(), other.fullTail()) >= 0 ? fullTail() : other.fullTail();
    return rangeBetween(head, tail);
}

std::shared_ptr<HXCFI> HXCFI::rebaseCFIWithHead(HXCFI const& head) const
{
    auto from = head.fullHead();
    auto to = fullTail();
    if (HXCFIDetail::comparePaths(from, to) > 0)
        return nullptr;
    return rangeBetween(from, to);
}

std::shared_ptr<HXCFI> HXCFI::intersectWithRangeFromHeadOfToTailOf(HXCFI const& head, HXCFI const& tail) const
{
    auto from = HXCFIDetail::comparePaths(fullHead(), head.fullHead()) >= 0 ? fullHead() : head.fullHead();
    auto to = HXCFIDetail::comparePaths(fullTail(), tail.fullTail()) <= 0 ? fullTail() : tail.fullTail();
    if (HXCFIDetail::comparePaths(from, to) > 0)
        return nullptr;
    return rangeBetween(from, to);
}
