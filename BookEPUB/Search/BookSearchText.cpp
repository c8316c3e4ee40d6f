#include "BookSearchText.h"

#include "OsTextLayout.h"
#include "OsUTF16.h"
#include "OsXMLDocument.h"
#include "OsXMLNode.h"

#include <algorithm>
#include <set>

namespace {

std::set<std::string> const& bookSearchSkippedElements()
{
    static std::set<std::string> const skipped { "script", "style", "template", "noscript", "head" };
    return skipped;
}

std::set<std::string> const& bookSearchBlockElements()
{
    static std::set<std::string> const blocks { "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "dl", "dt", "dd", "br",
        "blockquote", "pre", "table", "tr", "td", "th", "section", "article", "aside", "header", "footer", "nav", "figure", "figcaption",
        "hr", "body", "caption" };
    return blocks;
}

std::string bookSearchEscapedAssertion(std::string const& value);

struct BookSearchWalker {
    std::u16string text;
    std::vector<BookSearchText::Node> nodes;

    void separate()
    {
        if (!text.empty() && text.back() != u'\u2029')
            text.push_back(u'\u2029');
    }

    // Numbers the children as CFIs do: elements at even indices, runs of
    // other nodes at the odd index between them.
    void walk(OsXMLNode const& element, std::string const& path, bool collecting)
    {
        int64_t count = 1;
        size_t runText = 0;
        for (auto const& child : element.children()) {
            auto type = child.type();
            if (type == OsXMLNodeType::Element) {
                count = count % 2 == 0 ? count + 2 : count + 1;
                runText = 0;
                auto name = child.localName();
                std::string step = "/" + std::to_string(count);
                if (auto id = child.attribute("id"); id && !id->empty())
                    step += "[" + bookSearchEscapedAssertion(*id) + "]";
                bool childCollecting = (collecting || name == "body") && !bookSearchSkippedElements().contains(name);
                bool block = bookSearchBlockElements().contains(name);
                if (childCollecting && block)
                    separate();
                walk(child, path + step, childCollecting);
                if (childCollecting && block)
                    separate();
                continue;
            }
            if (count % 2 == 0)
                count += 1;
            if (type != OsXMLNodeType::Text && type != OsXMLNodeType::CDATA && type != OsXMLNodeType::Whitespace
                && type != OsXMLNodeType::SignificantWhitespace)
                continue;
            auto content = OsUTF8ToUTF16(child.textContent());
            if (collecting && !content.empty()) {
                nodes.push_back({ text.size(), content.size(), path + "/" + std::to_string(count), runText });
                text += content;
            }
            runText += content.size();
        }
    }
};

// An identifier inside a CFI assertion, its special characters escaped.
std::string bookSearchEscapedAssertion(std::string const& value)
{
    std::string out;
    for (char c : value) {
        if (c == '^' || c == '[' || c == ']' || c == '(' || c == ')' || c == ',' || c == ';' || c == '=')
            out += '^';
        out += c;
    }
    return out;
}

bool bookSearchIsSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r' || c == u'\f' || c == 0xA0 || c == 0x2029; }

} // namespace

OsResult<BookSearchText> BookSearchText::make(std::string const& xhtml)
{
    auto document = TRY(OsXMLDocument::create(OsData(xhtml.begin(), xhtml.end())));
    auto root = document->rootElement();
    if (!root)
        return OsError("BookSearchText", 1, "the document has no root element");
    BookSearchWalker walker;
    walker.walk(*root, std::string(), false);
    BookSearchText result;
    result.m_text = std::move(walker.text);
    result.m_folded = OsTextCaseFolded(result.m_text);
    result.m_nodes = std::move(walker.nodes);
    return result;
}

std::vector<BookSearchText::Match> BookSearchText::find(std::u16string const& foldedTerm) const
{
    std::vector<Match> matches;
    if (foldedTerm.empty())
        return matches;
    for (size_t at = m_folded.find(foldedTerm); at != std::u16string::npos; at = m_folded.find(foldedTerm, at + foldedTerm.size()))
        matches.push_back({ at, foldedTerm.size() });
    return matches;
}

std::optional<std::string> BookSearchText::rangeCFI(Match const& match, std::string const& packageSteps) const
{
    // The node holding a text position (a position at a node's end belongs
    // to that node, so an end never moves into the next one).
    auto nodeAt = [&](size_t position, bool isEnd) -> Node const* {
        // Nodes are in text order: the last one starting at or before the
        // position (before it, for an end) is the only candidate.
        auto after = std::upper_bound(m_nodes.begin(), m_nodes.end(), position - (isEnd && position > 0 ? 1 : 0),
            [](size_t value, Node const& node) { return value < node.start; });
        if (after == m_nodes.begin())
            return nullptr;
        auto const& node = *(after - 1);
        if (position >= node.start && (position < node.start + node.length || (isEnd && position == node.start + node.length)))
            return &node;
        return nullptr;
    };
    auto const* first = nodeAt(match.location, false);
    auto const* last = nodeAt(match.location + match.length, true);
    if (!first || !last)
        return std::nullopt;
    auto startSteps = first->path + ":" + std::to_string(match.location - first->start + first->runOffset);
    auto endSteps = last->path + ":" + std::to_string(match.location + match.length - last->start + last->runOffset);
    // The steps both paths share are written once, each side keeping at
    // least its last step; a shared identifier stays with its step.
    auto splitSteps = [](std::string const& steps) {
        std::vector<std::string> parts;
        size_t i = 0;
        while (i < steps.size()) {
            size_t next = steps.find_first_of("/:", i + 1);
            parts.push_back(steps.substr(i, next == std::string::npos ? std::string::npos : next - i));
            i = next == std::string::npos ? steps.size() : next;
        }
        return parts;
    };
    auto a = splitSteps(startSteps), b = splitSteps(endSteps);
    size_t shared = 0;
    while (shared + 1 < a.size() && shared + 1 < b.size() && a[shared] == b[shared])
        ++shared;
    auto join = [](std::vector<std::string> const& parts, size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            out += parts[i];
        return out;
    };
    return "epubcfi(" + packageSteps + "!" + join(a, 0, shared) + "," + join(a, shared, a.size()) + "," + join(b, shared, b.size()) + ")";
}

std::pair<std::string, BookSearchText::Match> BookSearchText::passage(Match const& match, size_t before, size_t after) const
{
    size_t start = match.location > before ? match.location - before : 0;
    size_t end = std::min(m_text.size(), match.location + match.length + after);
    // The passage stays within the match's block.
    for (size_t i = match.location; i > start; --i) {
        if (m_text[i - 1] == u'\u2029') {
            start = i;
            break;
        }
    }
    for (size_t i = match.location + match.length; i < end; ++i) {
        if (m_text[i] == u'\u2029') {
            end = i;
            break;
        }
    }
    // Whole words at both ends.
    if (start > 0 && m_text[start - 1] != u'\u2029') {
        while (start < match.location && !bookSearchIsSpace(m_text[start - 1]))
            ++start;
    }
    if (end < m_text.size() && m_text[end] != u'\u2029') {
        while (end > match.location + match.length && !bookSearchIsSpace(m_text[end]))
            --end;
    }
    std::u16string out;
    Match inPassage;
    bool pendingSpace = false;
    for (size_t i = start; i < end; ++i) {
        if (i == match.location) {
            if (pendingSpace && !out.empty())
                out.push_back(u' ');
            pendingSpace = false;
            inPassage.location = out.size();
        }
        if (i == match.location + match.length)
            inPassage.length = out.size() - inPassage.location;
        char16_t c = m_text[i];
        if (bookSearchIsSpace(c) && (i < match.location || i >= match.location + match.length)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !out.empty())
            out.push_back(u' ');
        pendingSpace = false;
        out.push_back(bookSearchIsSpace(c) ? u' ' : c);
    }
    if (match.location + match.length >= end)
        inPassage.length = out.size() - inPassage.location;
    return { OsUTF16ToUTF8(out), inPassage };
}

std::string BookSearchPackageSteps(uint64_t spineIndexInPackage, int64_t ordinal, std::string const& manifestID)
{
    std::string steps = "/" + std::to_string(2 * (spineIndexInPackage + 1)) + "/" + std::to_string(2 * (std::max<int64_t>(ordinal, 0) + 1));
    if (!manifestID.empty())
        steps += "[" + bookSearchEscapedAssertion(manifestID) + "]";
    return steps;
}
