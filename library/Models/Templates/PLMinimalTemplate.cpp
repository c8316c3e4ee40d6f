#include "PLMinimalTemplate.h"

#include "OsFileManager.h"
#include "OsLog.h"
#include "OsURL.h"
#include "OsUTF16.h"
#include "PLMinimalTemplateObject.h"
#include "PLMinimalTemplateSet.h"

#include <cstring>

namespace PLMinimalTemplateDetail {

// Conditionals and ranges may nest this deep; deeper nesting is refused while
// parsing so that evaluating (and releasing) a template never exhausts the stack.
constexpr size_t maximumNesting = 512;
// An embedded template may be nested inside itself this many times less one.
constexpr unsigned maximumEmbedCount = 10;

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F
        || c == 0x205F || c == 0x3000;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isKeyPathCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '$' || c == '@' || c == '_';
}

bool isNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

OsError parseError(size_t line, std::string const& reason)
{
    OsDictionary userInfo;
    userInfo.set(OsLocalizedDescriptionKey, "Parse error");
    userInfo.set("line", uint64_t(line));
    userInfo.set(PLMinimalTemplateFailureReasonKey, reason);
    return OsError(PLMinimalTemplateErrorDomain, int64_t(PLMinimalTemplateError::Parse), std::move(userInfo));
}

// A forward scanner over the template text that skips nothing by itself.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_text(text) { }

    bool atEnd() const { return m_position >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_position]; }
    void advance(size_t count = 1) { m_position = std::min(m_text.size(), m_position + count); }
    bool skipString(std::string_view s)
    {
        if (m_text.substr(m_position).starts_with(s)) {
            m_position += s.size();
            return true;
        }
        return false;
    }
    // Everything up to (not including) the next occurrence, or to the end.
    std::string_view scanUpTo(std::string_view s)
    {
        size_t found = m_text.find(s, m_position);
        size_t end = found == std::string_view::npos ? m_text.size() : found;
        auto scanned = m_text.substr(m_position, end - m_position);
        m_position = end;
        return scanned;
    }
    std::string_view scanUpToAnyOf(std::string_view characters)
    {
        size_t found = m_text.find_first_of(characters, m_position);
        size_t end = found == std::string_view::npos ? m_text.size() : found;
        auto scanned = m_text.substr(m_position, end - m_position);
        m_position = end;
        return scanned;
    }
    template<class Predicate> std::string_view scanWhile(Predicate predicate)
    {
        size_t start = m_position;
        while (!atEnd() && predicate(m_text[m_position]))
            ++m_position;
        return m_text.substr(start, m_position - start);
    }
    // Answers whether at least one blank was skipped.
    bool skipBlanks()
    {
        size_t start = m_position;
        while (!atEnd()) {
            auto character = OsDecodeUTF8(m_text, m_position);
            if (!character.valid || !isBlank(character.codePoint))
                break;
            m_position += character.length;
        }
        return m_position != start;
    }

private:
    std::string_view m_text;
    size_t m_position { 0 };
};

class Parser {
public:
    explicit Parser(std::string_view text) : m_scanner(text) { }

    OsResult<PLMinimalTemplateSteps> parse()
    {
        while (!m_scanner.atEnd()) {
            auto text = m_scanner.scanUpTo("{{");
            if (!text.empty()) {
                addStep(std::make_shared<PLMinimalTemplateStepText>(std::string(text)));
                countLines(text);
            }
            if (!m_scanner.skipString("{{"))
                continue;
            m_scanner.skipBlanks();
            if (m_scanner.atEnd())
                return error("EOF encountered after {{ token");
            if (auto status = parseTag(); !status)
                return status.error();
            m_scanner.skipBlanks();
            if (!m_scanner.skipString("}}"))
                return error("Missing }} token");
        }
        if (m_open)
            return error("EOF encountered with unbalanced commands");
        return std::move(m_steps);
    }

private:
    OsError error(std::string const& reason) const { return parseError(m_line, reason); }

    void countLines(std::string_view text)
    {
        for (size_t offset = 0; offset < text.size();) {
            auto character = OsDecodeUTF8(text, offset);
            if (character.valid && isNewline(character.codePoint))
                ++m_line;
            offset += character.length;
        }
    }

    void addStep(std::shared_ptr<PLMinimalTemplateStep> step)
    {
        if (!m_open) {
            m_steps.push_back(std::move(step));
        } else if (auto conditional = std::dynamic_pointer_cast<PLMinimalTemplateStepIf>(m_open)) {
            (conditional->elseSteps ? *conditional->elseSteps : conditional->thenSteps).push_back(std::move(step));
        } else if (auto range = std::dynamic_pointer_cast<PLMinimalTemplateStepRange>(m_open)) {
            range->steps.push_back(std::move(step));
        } else {
            OS_ASSERT_NONFATAL(false, "Invalid step during parsing");
        }
    }

    OsStatus open(std::shared_ptr<PLMinimalTemplateStep> command)
    {
        if (m_enclosing.size() + (m_open ? 1 : 0) >= maximumNesting)
            return error("Commands nested too deeply");
        if (m_open)
            m_enclosing.push_back(std::move(m_open));
        m_open = std::move(command);
        return {};
    }

    OsStatus parseTag()
    {
        if (m_scanner.skipString("'")) {
            auto literal = m_scanner.scanUpTo("'");
            if (!m_scanner.skipString("'"))
                return error("Unterminated string command");
            addStep(std::make_shared<PLMinimalTemplateStepText>(std::string(literal)));
            countLines(literal);
            return {};
        }
        if (m_scanner.skipString(".")) {
            auto keyPath = m_scanner.scanWhile(isKeyPathCharacter);
            addStep(std::make_shared<PLMinimalTemplateStepField>(keyPath.empty() ? std::string(".") : std::string(keyPath)));
            return {};
        }
        auto command = m_scanner.scanWhile(isNameCharacter);
        if (command.empty())
            return error("Unexpected characters after {{ token");
        if (command == "if") {
            if (!m_scanner.skipBlanks())
                return error("Unexpected characters after 'if' command");
            bool negated = m_scanner.skipString("!");
            if (negated)
                m_scanner.skipBlanks();
            auto conditional = m_scanner.scanWhile(isKeyPathCharacter);
            if (conditional.empty())
                return error("Missing conditional in 'if' command");
            return open(std::make_shared<PLMinimalTemplateStepIf>(negated, std::string(conditional)));
        }
        if (command == "else") {
            auto conditional = std::dynamic_pointer_cast<PLMinimalTemplateStepIf>(m_open);
            if (!conditional || conditional->elseSteps)
                return error("Unexpected {{else}} command");
            conditional->elseSteps.emplace();
            return {};
        }
        if (command == "end") {
            if (!m_open)
                return error("Unexpected {{end}} command");
            auto closed = std::move(m_open);
            if (!m_enclosing.empty()) {
                m_open = std::move(m_enclosing.back());
                m_enclosing.pop_back();
            }
            addStep(std::move(closed));
            m_scanner.scanUpToAnyOf("{}");
            return {};
        }
        if (command == "range") {
            if (!m_scanner.skipBlanks())
                return error("Unexpected characters after 'range' command");
            auto keyPath = m_scanner.scanWhile(isKeyPathCharacter);
            if (keyPath.empty())
                return error("Missing keyPath in 'range' command");
            return open(std::make_shared<PLMinimalTemplateStepRange>(std::string(keyPath)));
        }
        if (command == "embed") {
            if (!m_scanner.skipBlanks())
                return error("Unexpected characters after 'embed' command");
            std::string name;
            if (m_scanner.skipString("'")) {
                name = m_scanner.scanUpTo("'");
                if (!m_scanner.skipString("'"))
                    return error("Unterminated string in embed");
                countLines(name);
            } else {
                name = m_scanner.scanWhile(isNameCharacter);
                if (name.empty())
                    return error("Missing name in embed");
            }
            m_scanner.skipBlanks();
            auto keyPath = m_scanner.scanWhile(isKeyPathCharacter);
            addStep(std::make_shared<PLMinimalTemplateStepEmbed>(std::move(name),
                keyPath.empty() ? std::nullopt : std::optional(std::string(keyPath))));
            return {};
        }
        return error("Unknown command '" + std::string(command) + "'");
    }

    Scanner m_scanner;
    size_t m_line { 1 };
    PLMinimalTemplateSteps m_steps;
    std::shared_ptr<PLMinimalTemplateStep> m_open;
    std::vector<std::shared_ptr<PLMinimalTemplateStep>> m_enclosing;
};

OsError evaluationError(PLMinimalTemplateError code, std::string description, OsDictionary userInfo = {})
{
    userInfo.set(OsLocalizedDescriptionKey, std::move(description));
    return OsError(PLMinimalTemplateErrorDomain, int64_t(code), std::move(userInfo));
}

using Context = std::optional<PLMinimalTemplateValue>;

// One evaluation's state: what a range pushes (its outer context and key) so
// that "$parent" can reach it.
struct Scope {
    Context context;
    std::optional<std::string> key;
};

class Evaluation {
public:
    Evaluation(Context data, PLMinimalTemplateSet const* templateSet, PLMinimalTemplateCycleContext* cycleContext)
        : m_data(std::move(data)), m_templateSet(templateSet), m_cycleContext(cycleContext)
    {
    }

    OsResult<std::string> run(PLMinimalTemplateSteps const& steps)
    {
        Scope scope { m_data, std::nullopt };
        if (auto status = evaluate(steps, scope); !status)
            return status.error();
        return std::move(m_output);
    }

private:
    OsResult<Context> resolve(std::string const& keyPath, Scope const& scope) const
    {
        Context context = scope.context;
        std::optional<std::string> key = scope.key;
        size_t outward = 0;
        std::string_view rest = keyPath;
        auto unknown = [&](char const* component) {
            OsDictionary userInfo;
            userInfo.set("OsUnknownUserInfoKey", keyPath);
            return evaluationError(PLMinimalTemplateError::UnknownKeyPath,
                std::string("Unknown key path '") + component + "'", std::move(userInfo));
        };
        while (true) {
            auto dot = rest.find('.');
            auto component = rest.substr(0, dot);
            auto afterComponent = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
            if (component == "$key") {
                if (!key)
                    return unknown("$key");
                context = PLMinimalTemplateValue(*key);
                key.reset();
                rest = afterComponent;
                break;
            }
            if (component == "$parent") {
                if (outward >= m_stack.size())
                    return unknown("$parent");
                auto const& enclosing = m_stack[m_stack.size() - 1 - outward];
                ++outward;
                context = enclosing.context;
                key = enclosing.key;
                rest = afterComponent;
                if (rest.empty())
                    break;
                continue;
            }
            break;
        }
        if (rest.empty() || rest == ".")
            return context;
        if (!context)
            return Context();
        return context->valueForKeyPath(rest);
    }

    OsStatus evaluate(PLMinimalTemplateSteps const& steps, Scope const& scope)
    {
        for (auto const& step : steps) {
            if (auto status = evaluateStep(*step, scope); !status)
                return status;
        }
        return {};
    }

    OsStatus evaluateStep(PLMinimalTemplateStep const& step, Scope const& scope)
    {
        if (auto const* text = dynamic_cast<PLMinimalTemplateStepText const*>(&step)) {
            m_output += text->text;
            return {};
        }
        if (auto const* field = dynamic_cast<PLMinimalTemplateStepField const*>(&step)) {
            auto value = TRY(resolve(field->keyPath, scope));
            if (value)
                m_output += value->description();
            return {};
        }
        if (auto const* conditional = dynamic_cast<PLMinimalTemplateStepIf const*>(&step)) {
            auto value = TRY(resolve(conditional->conditional, scope));
            bool truth = value && value->isTrue();
            if (truth != conditional->negated)
                return evaluate(conditional->thenSteps, scope);
            if (conditional->elseSteps)
                return evaluate(*conditional->elseSteps, scope);
            return {};
        }
        if (auto const* range = dynamic_cast<PLMinimalTemplateStepRange const*>(&step))
            return evaluateRange(*range, scope);
        if (auto const* embed = dynamic_cast<PLMinimalTemplateStepEmbed const*>(&step))
            return evaluateEmbed(*embed, scope);
        OS_ASSERT_NONFATAL(false, "Something went wrong in our parsing");
        return {};
    }

    OsStatus evaluateRange(PLMinimalTemplateStepRange const& range, Scope const& scope)
    {
        auto value = TRY(resolve(range.keyPath, scope));
        if (!value)
            return {};
        auto notEnumerable = [&] {
            OsDictionary userInfo;
            userInfo.set("keyPath", range.keyPath);
            return evaluationError(PLMinimalTemplateError::RangeNotEnumerable,
                "Attempted to use range with a non-enumerable context", std::move(userInfo));
        };
        std::vector<Scope> elements;
        if (auto const* plain = value->ifPlainValue()) {
            if (auto const* dictionary = plain->ifDictionary()) {
                for (auto const& [key, element] : *dictionary)
                    elements.push_back({ PLMinimalTemplateValue(element), key });
            } else if (auto const* array = plain->ifArray()) {
                for (auto const& element : *array)
                    elements.push_back({ PLMinimalTemplateValue(element), std::nullopt });
            } else {
                return notEnumerable();
            }
        } else if (auto const* dictionary = value->ifDictionary()) {
            for (auto const& [key, element] : *dictionary)
                elements.push_back({ element, key });
        } else if (auto const* array = value->ifArray()) {
            for (auto const& element : *array)
                elements.push_back({ element, std::nullopt });
        } else if (auto objectElements = value->ifObject()->templateElements()) {
            for (auto& element : *objectElements)
                elements.push_back({ std::move(element), std::nullopt });
        } else {
            return notEnumerable();
        }
        m_stack.push_back(scope);
        OsStatus status;
        for (auto const& element : elements) {
            status = evaluate(range.steps, element);
            if (!status)
                break;
        }
        m_stack.pop_back();
        return status;
    }

    OsStatus evaluateEmbed(PLMinimalTemplateStepEmbed const& embed, Scope const& scope)
    {
        if (!m_templateSet)
            return evaluationError(PLMinimalTemplateError::Embed, "Template is not part of a set");
        auto const& templates = m_templateSet->templates();
        auto found = templates.find(embed.name);
        if (found == templates.end() || !found->second) {
            OsDictionary userInfo;
            userInfo.set("name", embed.name);
            return evaluationError(PLMinimalTemplateError::Embed, "No such template named '" + embed.name + "' in embed",
                std::move(userInfo));
        }
        auto const* embedded = found->second.get();
        unsigned& count = (*m_cycleContext)[embedded];
        ++count;
        struct Release {
            PLMinimalTemplateCycleContext& cycleContext;
            PLMinimalTemplate const* embedded;
            ~Release()
            {
                auto entry = cycleContext.find(embedded);
                if (entry != cycleContext.end() && --entry->second == 0)
                    cycleContext.erase(entry);
            }
        } release { *m_cycleContext, embedded };
        if (count >= maximumEmbedCount)
            return evaluationError(PLMinimalTemplateError::EmbedCycle, "Cycle detected in {{embed}}");
        Context data = m_data;
        if (embed.keyPath)
            data = TRY(resolve(*embed.keyPath, scope));
        auto output = TRY(embedded->evaluateWithData(data, m_templateSet, m_cycleContext));
        m_output += output;
        return {};
    }

    Context m_data;
    PLMinimalTemplateSet const* m_templateSet;
    PLMinimalTemplateCycleContext* m_cycleContext;
    std::string m_output;
    std::vector<Scope> m_stack;
};

// The file's text: UTF-8 (with or without a byte-order mark) or UTF-16 with
// a byte-order mark. Anything else cannot be read as a template.
OsResult<std::string> decodeTemplateFile(OsData const& bytes, std::string const& path)
{
    auto starts = [&](std::initializer_list<uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    if (starts({ 0xFF, 0xFE }) || starts({ 0xFE, 0xFF })) {
        bool little = bytes[0] == 0xFF;
        std::u16string units;
        units.reserve(bytes.size() / 2);
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            units.push_back(little ? char16_t(bytes[i] | (bytes[i + 1] << 8)) : char16_t((bytes[i] << 8) | bytes[i + 1]));
        return OsUTF16ToUTF8(units);
    }
    size_t start = starts({ 0xEF, 0xBB, 0xBF }) ? 3 : 0;
    std::string text(bytes.begin() + ptrdiff_t(start), bytes.end());
    if (!OsIsValidUTF8(text)) {
        OsError error(OsPlatformError::ReadFailed, "The text encoding of the template file cannot be determined.");
        error.userInfo().set(OsFilePathErrorKey, path);
        return error;
    }
    return text;
}

} // namespace PLMinimalTemplateDetail

OsResult<std::shared_ptr<PLMinimalTemplate>> PLMinimalTemplate::create(std::string_view text)
{
    auto tmpl = std::shared_ptr<PLMinimalTemplate>(new PLMinimalTemplate());
    TRY(tmpl->parseTemplate(text));
    return tmpl;
}

OsResult<std::shared_ptr<PLMinimalTemplate>> PLMinimalTemplate::createWithURL(OsURL const& url)
{
    auto path = url.filePath();
    if (path.empty())
        return OsError(OsPlatformError::InvalidArgument, "A template is read from a file URL, not " + url.absoluteString());
    auto bytes = TRY(OsFileManager::defaultManager()->contentsAtPath(path));
    auto text = TRY(PLMinimalTemplateDetail::decodeTemplateFile(bytes, path));
    return create(text);
}

OsResult<std::shared_ptr<PLMinimalTemplate>> PLMinimalTemplate::templateWithString(std::string_view text)
{
    return create(text);
}

OsResult<std::shared_ptr<PLMinimalTemplate>> PLMinimalTemplate::templateWithURL(OsURL const& url)
{
    return createWithURL(url);
}

OsResult<std::string> PLMinimalTemplate::evaluateTemplateWithString(std::string_view text,
    std::optional<PLMinimalTemplateValue> const& data)
{
    auto tmpl = TRY(create(text));
    return tmpl->evaluateWithData(data);
}

OsResult<std::string> PLMinimalTemplate::evaluateTemplateWithURL(OsURL const& url, std::optional<PLMinimalTemplateValue> const& data)
{
    auto tmpl = TRY(createWithURL(url));
    return tmpl->evaluateWithData(data);
}

OsResult<std::string> PLMinimalTemplate::evaluateWithData(std::optional<PLMinimalTemplateValue> const& data) const
{
    return evaluateWithData(data, nullptr, nullptr);
}

OsResult<std::string> PLMinimalTemplate::evaluateWithData(std::optional<PLMinimalTemplateValue> const& data,
    PLMinimalTemplateSet const* templateSet, PLMinimalTemplateCycleContext* cycleContext) const
{
    PLMinimalTemplateCycleContext ownCycleContext;
    PLMinimalTemplateDetail::Evaluation evaluation(data, templateSet, cycleContext ? cycleContext : &ownCycleContext);
    return evaluation.run(m_steps);
}

OsStatus PLMinimalTemplate::parseTemplate(std::string_view text)
{
    m_steps = TRY(PLMinimalTemplateDetail::Parser(text).parse());
    return {};
}
