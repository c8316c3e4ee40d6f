#include "OsPredicatePrivate.h"

#include "OsStoreError.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace OsPredicateParserDetail {

struct Token {
    enum class Kind { End, Identifier, Number, String, Format, Punct } kind { Kind::End };
    std::string text;       // identifier (escape '#' removed), punctuation, string contents, format spec
    bool escaped { false }; // "#name": never a keyword
    size_t position { 0 };
};

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (toupper(static_cast<unsigned char>(a[i])) != toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

class Parser {
public:
    Parser(std::string_view format, std::vector<OsPredicateArgument> const& arguments)
        : m_format(format)
        , m_arguments(arguments)
    {
    }

    OsResult<std::shared_ptr<OsPredicateNode const>> run()
    {
        if (auto status = tokenize(); !status)
            return status.error();
        auto result = parseOr();
        if (!result)
            return result.error();
        if (peek().kind != Token::Kind::End)
            return fail("unexpected \"" + peek().text + "\"");
        if (m_nextArgument != m_arguments.size())
            return fail("more arguments than format specifiers");
        return result;
    }

private:
    OsError fail(std::string const& message) const
    {
        size_t position = m_index < m_tokens.size() ? m_tokens[m_index].position : m_format.size();
        return OsStoreMakeError(OsStoreError::InvalidPredicate,
            "cannot parse predicate \"" + std::string(m_format) + "\" at " + std::to_string(position) + ": " + message);
    }

    OsStatus tokenize()
    {
        size_t i = 0;
        auto const& f = m_format;
        while (i < f.size()) {
            unsigned char c = f[i];
            if (isspace(c)) {
                ++i;
                continue;
            }
            Token token;
            token.position = i;
            if (isalpha(c) || c == '_' || c == '#' || c == '$') {
                size_t start = i;
                if (c == '#') {
                    token.escaped = true;
                    ++i;
                    start = i;
                }
                while (i < f.size() && (isalnum(static_cast<unsigned char>(f[i])) || f[i] == '_' || f[i] == '$'))
                    ++i;
                token.kind = Token::Kind::Identifier;
                token.text = std::string(f.substr(start, i - start));
                if (token.text.empty())
                    return failAt(token.position, "empty name after #");
                // "isKindOfClass:" is one word.
                if (i < f.size() && f[i] == ':') {
                    token.text += ':';
                    ++i;
                }
            } else if (isdigit(c) || ((c == '.' || c == '-') && i + 1 < f.size() && (isdigit(static_cast<unsigned char>(f[i + 1])) || f[i + 1] == '.'))) {
                size_t start = i;
                if (c == '-')
                    ++i;
                while (i < f.size() && (isdigit(static_cast<unsigned char>(f[i])) || f[i] == '.'))
                    ++i;
                if (i < f.size() && (f[i] == 'e' || f[i] == 'E')) {
                    ++i;
                    if (i < f.size() && (f[i] == '+' || f[i] == '-'))
                        ++i;
                    while (i < f.size() && isdigit(static_cast<unsigned char>(f[i])))
                        ++i;
                }
                token.kind = Token::Kind::Number;
                token.text = std::string(f.substr(start, i - start));
            } else if (c == '\'' || c == '"') {
                char quote = char(c);
                ++i;
                std::string text;
                bool closed = false;
                while (i < f.size()) {
                    char d = f[i++];
                    if (d == quote) {
                        closed = true;
                        break;
                    }
                    if (d == '\\' && i < f.size()) {
                        char e = f[i++];
                        switch (e) {
                        case 'n': text += '\n'; break;
                        case 't': text += '\t'; break;
                        case 'r': text += '\r'; break;
                        default: text += e; break;
                        }
                        continue;
                    }
                    text += d;
                }
                if (!closed)
                    return failAt(token.position, "unterminated string");
                token.kind = Token::Kind::String;
                token.text = std::move(text);
            } else if (c == '%') {
                size_t start = i++;
                static char const* const specifiers[] = { "@", "K", "lld", "llu", "ld", "lu", "lf", "hd", "hu", "d", "i", "u", "f", "g", "s", "%" };
                bool found = false;
                for (auto spec : specifiers) {
                    if (f.substr(i, strlen(spec)) == spec) {
                        i += strlen(spec);
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return failAt(start, "unknown format specifier");
                token.kind = Token::Kind::Format;
                token.text = std::string(f.substr(start + 1, i - start - 1));
                if (token.text == "%")
                    return failAt(start, "%% is not a value");
            } else {
                static char const* const puncts[] = { "&&", "||", "==", "!=", "<>", "<=", "=<", ">=", "=>", "(", ")", "{", "}", ",", "[", "]", "!", "=", "<", ">", "." };
                bool found = false;
                for (auto p : puncts) {
                    if (f.substr(i, strlen(p)) == p) {
                        token.kind = Token::Kind::Punct;
                        token.text = p;
                        i += strlen(p);
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return failAt(i, std::string("unexpected character '") + char(c) + "'");
            }
            m_tokens.push_back(std::move(token));
        }
        Token end;
        end.position = f.size();
        m_tokens.push_back(end);
        return {};
    }

    OsError failAt(size_t position, std::string const& message) const
    {
        return OsStoreMakeError(OsStoreError::InvalidPredicate,
            "cannot parse predicate \"" + std::string(m_format) + "\" at " + std::to_string(position) + ": " + message);
    }

    Token const& peek(size_t ahead = 0) const { return m_tokens[std::min(m_index + ahead, m_tokens.size() - 1)]; }
    Token const& next() { return m_tokens[std::min(m_index++, m_tokens.size() - 1)]; }
    bool isKeyword(Token const& token, std::string_view word) const
    {
        return token.kind == Token::Kind::Identifier && !token.escaped && iequals(token.text, word);
    }
    bool isPunct(Token const& token, std::string_view text) const { return token.kind == Token::Kind::Punct && token.text == text; }

    using NodeResult = OsResult<std::shared_ptr<OsPredicateNode const>>;

    NodeResult parseOr()
    {
        auto first = TRY(parseAnd());
        std::vector<std::shared_ptr<OsPredicateNode const>> children { first };
        while (isKeyword(peek(), "OR") || isPunct(peek(), "||")) {
            next();
            children.push_back(TRY(parseAnd()));
        }
        if (children.size() == 1)
            return first;
        auto node = std::make_shared<OsPredicateNode>();
        node->kind = OsPredicateNode::Kind::Or;
        node->children = std::move(children);
        return std::shared_ptr<OsPredicateNode const>(node);
    }

    NodeResult parseAnd()
    {
        auto first = TRY(parseNot());
        std::vector<std::shared_ptr<OsPredicateNode const>> children { first };
        while (isKeyword(peek(), "AND") || isPunct(peek(), "&&")) {
            next();
            children.push_back(TRY(parseNot()));
        }
        if (children.size() == 1)
            return first;
        auto node = std::make_shared<OsPredicateNode>();
        node->kind = OsPredicateNode::Kind::And;
        node->children = std::move(children);
        return std::shared_ptr<OsPredicateNode const>(node);
    }

    NodeResult parseNot()
    {
        if (isKeyword(peek(), "NOT") || isPunct(peek(), "!")) {
            next();
            auto child = TRY(parseNot());
            auto node = std::make_shared<OsPredicateNode>();
            node->kind = OsPredicateNode::Kind::Not;
            node->children = { child };
            return std::shared_ptr<OsPredicateNode const>(node);
        }
        return parsePrimary();
    }

    NodeResult parsePrimary()
    {
        if (isPunct(peek(), "(")) {
            next();
            auto inner = TRY(parseOr());
            if (!isPunct(peek(), ")"))
                return fail("missing )");
            next();
            return inner;
        }
        if (isKeyword(peek(), "TRUEPREDICATE") || isKeyword(peek(), "FALSEPREDICATE")) {
            auto node = std::make_shared<OsPredicateNode>();
            node->kind = isKeyword(next(), "TRUEPREDICATE") ? OsPredicateNode::Kind::True : OsPredicateNode::Kind::False;
            return std::shared_ptr<OsPredicateNode const>(node);
        }
        return parseComparison();
    }

    NodeResult parseComparison()
    {
        auto node = std::make_shared<OsPredicateNode>();
        node->kind = OsPredicateNode::Kind::Comparison;
        if (isKeyword(peek(), "ANY") || isKeyword(peek(), "SOME"))
            next(), node->modifier = OsPredicateModifier::Any;
        else if (isKeyword(peek(), "ALL"))
            next(), node->modifier = OsPredicateModifier::All;
        else if (isKeyword(peek(), "NONE"))
            next(), node->modifier = OsPredicateModifier::None;
        node->lhs = TRY(parseExpression());
        node->op = TRY(parseOperator());
        if (isPunct(peek(), "[")) {
            next();
            auto const& letters = next();
            if (letters.kind != Token::Kind::Identifier)
                return fail("expected comparison options");
            for (char c : letters.text) {
                switch (tolower(static_cast<unsigned char>(c))) {
                case 'c': node->options |= OsPredicateCaseInsensitive; break;
                case 'd': node->options |= OsPredicateDiacriticInsensitive; break;
                case 'n': node->options |= OsPredicateNormalized; break;
                default: return fail(std::string("unknown comparison option '") + c + "'");
                }
            }
            if (!isPunct(peek(), "]"))
                return fail("missing ]");
            next();
        }
        node->rhs = TRY(parseExpression());
        if (node->op == OsPredicateOperator::KindOfClass) {
            if (node->rhs.kind == OsPredicateExpression::Kind::Constant && node->rhs.constant.isString()) {
                node->rhs.kind = OsPredicateExpression::Kind::ClassTest;
                node->rhs.className = node->rhs.constant.stringValue();
            }
            if (node->rhs.kind != OsPredicateExpression::Kind::ClassTest)
                return fail("isKindOfClass: needs a class");
        } else if (node->rhs.kind == OsPredicateExpression::Kind::ClassTest || node->lhs.kind == OsPredicateExpression::Kind::ClassTest) {
            return fail("a class can only be tested with isKindOfClass:");
        }
        return std::shared_ptr<OsPredicateNode const>(node);
    }

    OsResult<OsPredicateOperator> parseOperator()
    {
        auto const& token = next();
        if (token.kind == Token::Kind::Punct) {
            if (token.text == "==" || token.text == "=")
                return OsPredicateOperator::Equal;
            if (token.text == "!=" || token.text == "<>")
                return OsPredicateOperator::NotEqual;
            if (token.text == "<")
                return OsPredicateOperator::Less;
            if (token.text == "<=" || token.text == "=<")
                return OsPredicateOperator::LessOrEqual;
            if (token.text == ">")
                return OsPredicateOperator::Greater;
            if (token.text == ">=" || token.text == "=>")
                return OsPredicateOperator::GreaterOrEqual;
        }
        if (isKeyword(token, "BEGINSWITH"))
            return OsPredicateOperator::BeginsWith;
        if (isKeyword(token, "ENDSWITH"))
            return OsPredicateOperator::EndsWith;
        if (isKeyword(token, "CONTAINS"))
            return OsPredicateOperator::Contains;
        if (isKeyword(token, "LIKE"))
            return OsPredicateOperator::Like;
        if (isKeyword(token, "IN"))
            return OsPredicateOperator::In;
        if (token.kind == Token::Kind::Identifier && token.text == "isKindOfClass:")
            return OsPredicateOperator::KindOfClass;
        --m_index;
        return fail("expected a comparison operator");
    }

    OsResult<OsPredicateArgument const*> takeArgument()
    {
        if (m_nextArgument >= m_arguments.size())
            return fail("fewer arguments than format specifiers");
        return &m_arguments[m_nextArgument++];
    }

    OsResult<OsPredicateExpression> expressionForArgument(OsPredicateArgument const& argument)
    {
        OsPredicateExpression expression;
        auto const& storage = argument.storage();
        if (auto value = std::get_if<OsValue>(&storage)) {
            if (auto array = value->ifArray()) {
                expression.kind = OsPredicateExpression::Kind::Aggregate;
                for (auto const& element : *array) {
                    OsPredicateExpression item;
                    item.constant = element;
                    expression.elements.push_back(std::move(item));
                }
            } else {
                expression.constant = *value;
            }
        } else if (auto object = std::get_if<std::shared_ptr<OsManagedObject const>>(&storage)) {
            if (*object) {
                expression.kind = OsPredicateExpression::Kind::Object;
                expression.object = *object;
            }
        } else if (auto id = std::get_if<OsManagedObjectID>(&storage)) {
            if (!id->isNull()) {
                expression.kind = OsPredicateExpression::Kind::ObjectID;
                expression.objectID = *id;
            }
        } else if (std::get_if<OsPredicateArgument::Key>(&storage)) {
            return fail("a key argument needs %K");
        } else if (auto array = std::get_if<OsPredicateArgument::Array>(&storage)) {
            expression.kind = OsPredicateExpression::Kind::Aggregate;
            for (auto const& element : *array)
                expression.elements.push_back(TRY(expressionForArgument(element)));
        } else if (auto test = std::get_if<OsPredicateArgument::ClassTest>(&storage)) {
            expression.kind = OsPredicateExpression::Kind::ClassTest;
            expression.className = test->name;
            expression.classTest = test->test;
        }
        return expression;
    }

    static std::vector<std::string> splitKeyPath(std::string_view path)
    {
        std::vector<std::string> components;
        size_t start = 0;
        while (start <= path.size()) {
            size_t dot = path.find('.', start);
            if (dot == std::string_view::npos)
                dot = path.size();
            components.emplace_back(path.substr(start, dot - start));
            start = dot + 1;
        }
        return components;
    }

    static void dropSelfPrefix(std::vector<std::string>& components)
    {
        if (!components.empty() && iequals(components.front(), "SELF"))
            components.erase(components.begin());
    }

    OsResult<OsPredicateExpression> parseExpression()
    {
        auto const& token = next();
        OsPredicateExpression expression;
        switch (token.kind) {
        case Token::Kind::End:
            return fail("expected a value");
        case Token::Kind::Number: {
            char* end = nullptr;
            if (token.text.find_first_of(".eE") == std::string::npos) {
                errno = 0;
                long long value = strtoll(token.text.c_str(), &end, 10);
                if (errno == ERANGE)
                    expression.constant = strtod(token.text.c_str(), nullptr);
                else
                    expression.constant = int64_t(value);
            } else {
                expression.constant = strtod(token.text.c_str(), &end);
            }
            return expression;
        }
        case Token::Kind::String:
            expression.constant = token.text;
            return expression;
        case Token::Kind::Format: {
            auto argument = TRY(takeArgument());
            if (token.text == "@")
                return expressionForArgument(*argument);
            if (token.text == "K") {
                std::string key;
                if (auto k = std::get_if<OsPredicateArgument::Key>(&argument->storage()))
                    key = k->name;
                else if (auto v = std::get_if<OsValue>(&argument->storage()); v && v->isString())
                    key = v->stringValue();
                else
                    return fail("%K needs a key name");
                expression.kind = OsPredicateExpression::Kind::KeyPath;
                expression.keyPath = splitKeyPath(key);
                for (auto const& component : expression.keyPath) {
                    if (component.empty())
                        return fail("empty key path component in \"" + key + "\"");
                }
                dropSelfPrefix(expression.keyPath);
                return expression;
            }
            auto value = std::get_if<OsValue>(&argument->storage());
            if (!value)
                return fail("%" + token.text + " needs a value");
            if (token.text == "s") {
                if (!value->isString())
                    return fail("%s needs a string");
                expression.constant = *value;
                return expression;
            }
            if (!value->isNumber())
                return fail("%" + token.text + " needs a number");
            if (token.text == "f" || token.text == "lf" || token.text == "g")
                expression.constant = value->realValue();
            else if (value->isBool())
                expression.constant = int64_t(value->boolValue() ? 1 : 0);
            else
                expression.constant = *value;
            return expression;
        }
        case Token::Kind::Punct:
            if (token.text == "{") {
                expression.kind = OsPredicateExpression::Kind::Aggregate;
                if (isPunct(peek(), "}")) {
                    next();
                    return expression;
                }
                while (true) {
                    expression.elements.push_back(TRY(parseExpression()));
                    if (isPunct(peek(), ",")) {
                        next();
                        continue;
                    }
                    if (isPunct(peek(), "}")) {
                        next();
                        return expression;
                    }
                    return fail("expected , or }");
                }
            }
            return fail("unexpected \"" + token.text + "\"");
        case Token::Kind::Identifier:
            break;
        }
        if (!token.escaped) {
            if (isKeyword(token, "NULL") || isKeyword(token, "NIL"))
                return expression;
            if (isKeyword(token, "TRUE") || isKeyword(token, "YES")) {
                expression.constant = true;
                return expression;
            }
            if (isKeyword(token, "FALSE") || isKeyword(token, "NO")) {
                expression.constant = false;
                return expression;
            }
            static char const* const reserved[] = { "AND", "OR", "NOT", "IN", "LIKE", "CONTAINS", "BEGINSWITH", "ENDSWITH", "ANY",
                "ALL", "SOME", "NONE", "MATCHES", "BETWEEN", "SUBQUERY", "TRUEPREDICATE", "FALSEPREDICATE" };
            for (auto word : reserved) {
                if (isKeyword(token, word))
                    return fail("unexpected keyword " + token.text);
            }
            if (token.text[0] == '$')
                return fail("variables are not supported");
        }
        expression.kind = OsPredicateExpression::Kind::KeyPath;
        expression.keyPath.push_back(token.text);
        while (isPunct(peek(), ".")) {
            next();
            auto const& component = next();
            if (component.kind != Token::Kind::Identifier)
                return fail("expected a key after .");
            expression.keyPath.push_back(component.text);
        }
        if (!token.escaped)
            dropSelfPrefix(expression.keyPath);
        return expression;
    }

    std::string_view m_format;
    std::vector<OsPredicateArgument> const& m_arguments;
    std::vector<Token> m_tokens;
    size_t m_index { 0 };
    size_t m_nextArgument { 0 };
};

} // namespace OsPredicateParserDetail

OsResult<std::shared_ptr<OsPredicateNode const>> OsPredicateParseFormat(std::string_view format, std::vector<OsPredicateArgument> const& arguments)
{
    OsPredicateParserDetail::Parser parser(format, arguments);
    return parser.run();
}
