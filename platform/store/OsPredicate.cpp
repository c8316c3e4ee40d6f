#include "OsPredicate.h"

#include "OsEntityDescription.h"
#include "OsLog.h"
#include "OsManagedObject.h"
#include "OsPredicatePrivate.h"
#include "OsStoreText.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>

// ---- Arguments ------------------------------------------------------------------

OsPredicateArgument::OsPredicateArgument(std::vector<std::string> const& strings)
{
    OsArray array;
    for (auto const& s : strings)
        array.emplace_back(s);
    m_value = OsValue(std::move(array));
}

OsPredicateArgument::OsPredicateArgument(std::set<std::string> const& strings)
{
    OsArray array;
    for (auto const& s : strings)
        array.emplace_back(s);
    m_value = OsValue(std::move(array));
}

OsPredicateArgument::OsPredicateArgument(std::vector<int64_t> const& numbers)
{
    OsArray array;
    for (auto n : numbers)
        array.emplace_back(n);
    m_value = OsValue(std::move(array));
}

OsPredicateArgument OsPredicateArgument::className(std::string name)
{
    return OsPredicateArgument(ClassTest { std::move(name), nullptr });
}

// ---- Coercion -------------------------------------------------------------------

std::string OsPredicateNumberText(OsValue const& value)
{
    if (value.isBool())
        return value.boolValue() ? "1" : "0";
    if (value.isInteger())
        return value.isUnsignedInteger() ? std::to_string(value.unsignedValue()) : std::to_string(value.integerValue());
    double real = value.isDate() ? value.dateValue().secondsSinceReferenceDate : value.realValue();
    char buffer[40];
    snprintf(buffer, sizeof buffer, "%.15g", real);
    if (strtod(buffer, nullptr) != real)
        snprintf(buffer, sizeof buffer, "%.17g", real);
    return buffer;
}

namespace OsPredicateDetail {

std::optional<OsValue> numberFromText(std::string const& text)
{
    size_t begin = text.find_first_not_of(" \t\n\r");
    size_t end = text.find_last_not_of(" \t\n\r");
    if (begin == std::string::npos)
        return std::nullopt;
    std::string trimmed = text.substr(begin, end - begin + 1);
    char* stop = nullptr;
    errno = 0;
    long long integer = strtoll(trimmed.c_str(), &stop, 10);
    if (stop && *stop == 0 && errno == 0)
        return OsValue(int64_t(integer));
    errno = 0;
    double real = strtod(trimmed.c_str(), &stop);
    if (stop && *stop == 0 && errno == 0 && std::isfinite(real))
        return OsValue(real);
    return std::nullopt;
}

bool isNumericKind(OsValue const& v)
{
    return v.isNumber() || v.isDate();
}

double numericValue(OsValue const& v)
{
    if (v.isDate())
        return v.dateValue().secondsSinceReferenceDate;
    return v.realValue();
}

int classRank(OsValue const& v)
{
    if (v.isNull())
        return 0;
    if (isNumericKind(v))
        return 1;
    if (v.isString())
        return 2;
    return 3;
}

int compareNumbers(OsValue const& a, OsValue const& b)
{
    bool aInt = (a.isInteger() && !a.isUnsignedInteger()) || a.isBool();
    bool bInt = (b.isInteger() && !b.isUnsignedInteger()) || b.isBool();
    if (aInt && bInt) {
        int64_t x = a.integerValue(), y = b.integerValue();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = numericValue(a), y = numericValue(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

} // namespace OsPredicateDetail

OsValue OsPredicateCoerceConstant(OsValue const& value, OsAttributeDescription const* attribute)
{
    using namespace OsPredicateDetail;
    if (!attribute || value.isNull())
        return value;
    switch (attribute->attributeType()) {
    case OsAttributeType::Integer16:
    case OsAttributeType::Integer32:
    case OsAttributeType::Integer64:
    case OsAttributeType::Boolean:
    case OsAttributeType::Double:
    case OsAttributeType::Date:
        if (value.isString()) {
            if (auto number = numberFromText(value.stringValue()))
                return *number;
        }
        if (value.isBool())
            return OsValue(int64_t(value.boolValue() ? 1 : 0));
        return value;
    case OsAttributeType::String:
        if (isNumericKind(value))
            return OsValue(OsPredicateNumberText(value));
        return value;
    case OsAttributeType::BinaryData:
    case OsAttributeType::Transformable:
        return value;
    }
    return value;
}

// ---- Formatting -----------------------------------------------------------------

namespace OsPredicateDetail {

std::string quote(std::string const& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string formatValue(OsValue const& value)
{
    switch (value.kind()) {
    case OsValue::Kind::Null: return "nil";
    case OsValue::Kind::Bool: return value.boolValue() ? "YES" : "NO";
    case OsValue::Kind::Integer:
    case OsValue::Kind::Real: return OsPredicateNumberText(value);
    case OsValue::Kind::String: return quote(value.stringValue());
    case OsValue::Kind::Date: return "CAST(" + OsPredicateNumberText(value) + ", \"OsDate\")";
    case OsValue::Kind::Array: {
        std::string out = "{";
        for (size_t i = 0; i < value.arrayValue().size(); ++i)
            out += (i ? ", " : "") + formatValue(value.arrayValue()[i]);
        return out + "}";
    }
    default: return value.debugDescription();
    }
}

char const* operatorText(OsPredicateOperator op)
{
    switch (op) {
    case OsPredicateOperator::Equal: return "==";
    case OsPredicateOperator::NotEqual: return "!=";
    case OsPredicateOperator::Less: return "<";
    case OsPredicateOperator::LessOrEqual: return "<=";
    case OsPredicateOperator::Greater: return ">";
    case OsPredicateOperator::GreaterOrEqual: return ">=";
    case OsPredicateOperator::BeginsWith: return "BEGINSWITH";
    case OsPredicateOperator::EndsWith: return "ENDSWITH";
    case OsPredicateOperator::Contains: return "CONTAINS";
    case OsPredicateOperator::Like: return "LIKE";
    case OsPredicateOperator::In: return "IN";
    case OsPredicateOperator::KindOfClass: return "isKindOfClass:";
    }
    return "?";
}

} // namespace OsPredicateDetail

std::string OsPredicateExpression::format() const
{
    using namespace OsPredicateDetail;
    switch (kind) {
    case Kind::KeyPath: {
        if (keyPath.empty())
            return "SELF";
        static char const* const reserved[] = { "AND", "OR", "NOT", "IN", "LIKE", "CONTAINS", "BEGINSWITH", "ENDSWITH", "ANY", "ALL", "SOME",
            "NONE", "MATCHES", "BETWEEN", "SUBQUERY", "TRUEPREDICATE", "FALSEPREDICATE", "NULL", "NIL", "TRUE", "FALSE", "YES", "NO", "SELF" };
        std::string out;
        for (size_t i = 0; i < keyPath.size(); ++i) {
            std::string upper = keyPath[i];
            for (auto& c : upper)
                c = char(toupper(static_cast<unsigned char>(c)));
            bool escape = false;
            for (auto word : reserved)
                escape = escape || upper == word;
            out += (i ? "." : "") + std::string(escape ? "#" : "") + keyPath[i];
        }
        return out;
    }
    case Kind::Constant: return formatValue(constant);
    case Kind::Object: return "<" + (object ? object->objectID().URIString() : std::string("nil")) + ">";
    case Kind::ObjectID: return "<" + objectID.URIString() + ">";
    case Kind::Aggregate: {
        std::string out = "{";
        for (size_t i = 0; i < elements.size(); ++i)
            out += (i ? ", " : "") + elements[i].format();
        return out + "}";
    }
    case Kind::ClassTest: return className;
    }
    return "?";
}

std::string OsPredicateNode::format() const
{
    using namespace OsPredicateDetail;
    auto child = [](std::shared_ptr<OsPredicateNode const> const& node) {
        bool compound = node->kind == Kind::And || node->kind == Kind::Or;
        return compound ? "(" + node->format() + ")" : node->format();
    };
    switch (kind) {
    case Kind::True: return "TRUEPREDICATE";
    case Kind::False: return "FALSEPREDICATE";
    case Kind::Block: return "BLOCKPREDICATE";
    case Kind::Not: return "NOT " + child(children.front());
    case Kind::And:
    case Kind::Or: {
        std::string out;
        for (size_t i = 0; i < children.size(); ++i)
            out += (i ? (kind == Kind::And ? " AND " : " OR ") : "") + child(children[i]);
        return out;
    }
    case Kind::Comparison: {
        std::string out;
        switch (modifier) {
        case OsPredicateModifier::Any: out = "ANY "; break;
        case OsPredicateModifier::All: out = "ALL "; break;
        case OsPredicateModifier::None: out = "NONE "; break;
        case OsPredicateModifier::Direct: break;
        }
        out += lhs.format() + " " + operatorText(op);
        if (options) {
            out += "[";
            if (options & OsPredicateCaseInsensitive)
                out += "c";
            if (options & OsPredicateDiacriticInsensitive)
                out += "d";
            if (options & OsPredicateNormalized)
                out += "n";
            out += "]";
        }
        return out + " " + rhs.format();
    }
    }
    return "?";
}

bool OsPredicateNode::requiresMemory() const
{
    if (kind == Kind::Block || (kind == Kind::Comparison && op == OsPredicateOperator::KindOfClass))
        return true;
    for (auto const& child : children) {
        if (child->requiresMemory())
            return true;
    }
    return false;
}

// ---- In-memory evaluation -------------------------------------------------------

namespace OsPredicateDetail {

struct Operand {
    enum class Kind { Value, Object, Collection };
    Kind kind { Kind::Value };
    OsValue value;
    OsAttributeDescription const* attribute { nullptr };
    OsManagedObject const* object { nullptr };
    OsManagedObjectID objectID;
    std::shared_ptr<OsManagedObject const> hold;
    std::vector<Operand> elements;

    bool isNull() const { return kind == Kind::Value && value.isNull(); }
};

Operand objectOperand(std::shared_ptr<OsManagedObject const> object)
{
    Operand operand;
    if (!object)
        return operand;
    operand.kind = Operand::Kind::Object;
    operand.object = object.get();
    operand.objectID = object->objectID();
    operand.hold = std::move(object);
    return operand;
}

Operand resolveValue(OsValue const& value, std::vector<std::string> const& path, size_t index)
{
    Operand operand;
    if (index == path.size()) {
        if (auto array = value.ifArray()) {
            operand.kind = Operand::Kind::Collection;
            for (auto const& element : *array) {
                Operand item;
                item.value = element;
                operand.elements.push_back(std::move(item));
            }
            return operand;
        }
        operand.value = value;
        return operand;
    }
    if (auto array = value.ifArray()) {
        operand.kind = Operand::Kind::Collection;
        for (auto const& element : *array)
            operand.elements.push_back(resolveValue(element, path, index));
        return operand;
    }
    if (auto dictionary = value.ifDictionary()) {
        auto found = dictionary->find(path[index]);
        return resolveValue(found ? *found : OsValue::null(), path, index + 1);
    }
    return operand;
}

Operand resolveObject(OsManagedObject const& object, std::vector<std::string> const& path, size_t index)
{
    if (index == path.size()) {
        Operand operand;
        operand.kind = Operand::Kind::Object;
        operand.object = &object;
        operand.objectID = object.objectID();
        return operand;
    }
    auto const& key = path[index];
    auto property = object.entity().propertyNamed(key);
    if (property.kind == OsEntityDescription::Property::Kind::Attribute) {
        auto const& attribute = object.entity().attributes()[property.index];
        if (index + 1 == path.size()) {
            Operand operand;
            operand.value = object.valueForKey(key);
            operand.attribute = &attribute;
            return operand;
        }
        return resolveValue(object.valueForKey(key), path, index + 1);
    }
    if (property.kind == OsEntityDescription::Property::Kind::Relationship) {
        auto const& relationship = object.entity().relationships()[property.index];
        if (!relationship.isToMany()) {
            auto target = object.objectForKey(key);
            if (!target)
                return {};
            if (index + 1 == path.size())
                return objectOperand(target);
            Operand result = resolveObject(*target, path, index + 1);
            if (!result.hold)
                result.hold = target;
            return result;
        }
        Operand collection;
        collection.kind = Operand::Kind::Collection;
        for (auto const& target : object.objectsForKey(key)) {
            if (index + 1 == path.size()) {
                collection.elements.push_back(objectOperand(target));
            } else {
                Operand element = resolveObject(*target, path, index + 1);
                if (!element.hold)
                    element.hold = target;
                collection.elements.push_back(std::move(element));
            }
        }
        return collection;
    }
    OsReportAssertionFailure(__FILE__, __LINE__, __func__, "known key",
        "predicate key \"" + key + "\" is not a property of " + object.entity().name());
    return {};
}

Operand evaluateExpression(OsPredicateExpression const& expression, OsPredicateTarget const& target)
{
    switch (expression.kind) {
    case OsPredicateExpression::Kind::KeyPath:
        if (target.object)
            return resolveObject(*target.object, expression.keyPath, 0);
        if (target.dictionary) {
            if (expression.keyPath.empty()) {
                Operand operand;
                operand.value = OsValue(*target.dictionary);
                return operand;
            }
            auto found = target.dictionary->find(expression.keyPath.front());
            return resolveValue(found ? *found : OsValue::null(), expression.keyPath, 1);
        }
        return {};
    case OsPredicateExpression::Kind::Constant: {
        Operand operand;
        operand.value = expression.constant;
        return operand;
    }
    case OsPredicateExpression::Kind::Object:
        return objectOperand(expression.object);
    case OsPredicateExpression::Kind::ObjectID: {
        Operand operand;
        operand.kind = Operand::Kind::Object;
        operand.objectID = expression.objectID;
        return operand;
    }
    case OsPredicateExpression::Kind::Aggregate: {
        Operand operand;
        operand.kind = Operand::Kind::Collection;
        for (auto const& element : expression.elements)
            operand.elements.push_back(evaluateExpression(element, target));
        return operand;
    }
    case OsPredicateExpression::Kind::ClassTest:
        return {};
    }
    return {};
}

bool valuesEqual(OsValue const& a, OsValue const& b, unsigned options)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (a.isString() && b.isString()) {
        if (options & (OsPredicateCaseInsensitive | OsPredicateDiacriticInsensitive))
            return OsStoreText::fold(*a.ifString(), options) == OsStoreText::fold(*b.ifString(), options);
        return *a.ifString() == *b.ifString();
    }
    if (isNumericKind(a) && isNumericKind(b))
        return compareNumbers(a, b) == 0;
    if (isNumericKind(a) != isNumericKind(b))
        return false;
    return a == b;
}

int compareOrder(OsValue const& a, OsValue const& b, unsigned options)
{
    int ra = classRank(a), rb = classRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    if (ra == 1)
        return compareNumbers(a, b);
    if (ra == 2) {
        if (options & (OsPredicateCaseInsensitive | OsPredicateDiacriticInsensitive)) {
            auto x = OsStoreText::fold(*a.ifString(), options), y = OsStoreText::fold(*b.ifString(), options);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        int c = a.ifString()->compare(*b.ifString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.isData() && b.isData()) {
        auto const& x = a.dataValue();
        auto const& y = b.dataValue();
        int c = memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
        if (c != 0)
            return c < 0 ? -1 : 1;
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    }
    return 0;
}

bool compareOperands(Operand const& lhsIn, OsPredicateOperator op, unsigned options, Operand const& rhsIn)
{
    if (op == OsPredicateOperator::In) {
        if (rhsIn.kind == Operand::Kind::Collection) {
            for (auto const& element : rhsIn.elements) {
                if (compareOperands(lhsIn, OsPredicateOperator::Equal, options, element))
                    return true;
            }
            return false;
        }
        if (lhsIn.kind == Operand::Kind::Value && rhsIn.kind == Operand::Kind::Value) {
            // "text IN text": a substring test, once the constant side took the attribute's kind.
            OsValue a = lhsIn.value, b = rhsIn.value;
            if (lhsIn.attribute && !rhsIn.attribute)
                b = OsPredicateCoerceConstant(b, lhsIn.attribute);
            else if (rhsIn.attribute && !lhsIn.attribute)
                a = OsPredicateCoerceConstant(a, rhsIn.attribute);
            bool textAttribute = (lhsIn.attribute ? lhsIn.attribute : rhsIn.attribute)
                ? (lhsIn.attribute ? lhsIn.attribute : rhsIn.attribute)->attributeType() == OsAttributeType::String
                : true;
            if (a.isString() && b.isString() && textAttribute)
                return OsStoreText::match(OsStoreText::MatchOperator::Contains, options, *b.ifString(), *a.ifString());
        }
        return compareOperands(lhsIn, OsPredicateOperator::Equal, options, rhsIn);
    }
    if (lhsIn.kind == Operand::Kind::Collection || rhsIn.kind == Operand::Kind::Collection)
        return false;
    if (lhsIn.kind == Operand::Kind::Object || rhsIn.kind == Operand::Kind::Object) {
        bool equal = lhsIn.kind == rhsIn.kind && lhsIn.objectID == rhsIn.objectID;
        if (op == OsPredicateOperator::Equal)
            return equal;
        if (op == OsPredicateOperator::NotEqual)
            return !equal;
        return false;
    }
    OsValue a = lhsIn.value;
    OsValue b = rhsIn.value;
    if (lhsIn.attribute && !rhsIn.attribute)
        b = OsPredicateCoerceConstant(b, lhsIn.attribute);
    else if (rhsIn.attribute && !lhsIn.attribute)
        a = OsPredicateCoerceConstant(a, rhsIn.attribute);
    switch (op) {
    case OsPredicateOperator::Equal: return valuesEqual(a, b, options);
    case OsPredicateOperator::NotEqual: return !valuesEqual(a, b, options);
    case OsPredicateOperator::Less: return !a.isNull() && !b.isNull() && compareOrder(a, b, options) < 0;
    case OsPredicateOperator::LessOrEqual: return !a.isNull() && !b.isNull() && compareOrder(a, b, options) <= 0;
    case OsPredicateOperator::Greater: return !a.isNull() && !b.isNull() && compareOrder(a, b, options) > 0;
    case OsPredicateOperator::GreaterOrEqual: return !a.isNull() && !b.isNull() && compareOrder(a, b, options) >= 0;
    case OsPredicateOperator::BeginsWith:
    case OsPredicateOperator::EndsWith:
    case OsPredicateOperator::Contains:
    case OsPredicateOperator::Like: {
        if (!a.isString() || !b.isString())
            return false;
        auto matchOp = op == OsPredicateOperator::BeginsWith ? OsStoreText::MatchOperator::BeginsWith
            : op == OsPredicateOperator::EndsWith          ? OsStoreText::MatchOperator::EndsWith
            : op == OsPredicateOperator::Contains          ? OsStoreText::MatchOperator::Contains
                                                           : OsStoreText::MatchOperator::Like;
        return OsStoreText::match(matchOp, options, *a.ifString(), *b.ifString());
    }
    default: return false;
    }
}

bool classMatches(OsPredicateExpression const& test, OsManagedObject const& object)
{
    if (test.classTest)
        return test.classTest(object);
    return object.className() == test.className || object.entity().name() == test.className;
}

bool evaluateNode(OsPredicateNode const& node, OsPredicateTarget const& target);

bool evaluateComparison(OsPredicateNode const& node, OsPredicateTarget const& target)
{
    if (node.op == OsPredicateOperator::KindOfClass) {
        auto lhs = evaluateExpression(node.lhs, target);
        if (lhs.kind == Operand::Kind::Object && lhs.object)
            return classMatches(node.rhs, *lhs.object);
        if (lhs.kind == Operand::Kind::Collection) {
            for (auto const& element : lhs.elements) {
                if (element.kind == Operand::Kind::Object && element.object && classMatches(node.rhs, *element.object))
                    return true;
            }
        }
        return false;
    }
    auto lhs = evaluateExpression(node.lhs, target);
    auto rhs = evaluateExpression(node.rhs, target);
    if (node.modifier == OsPredicateModifier::Direct && lhs.kind == Operand::Kind::Collection) {
        if (node.op == OsPredicateOperator::Contains) {
            for (auto const& element : lhs.elements) {
                if (compareOperands(element, OsPredicateOperator::Equal, node.options, rhs))
                    return true;
            }
            return false;
        }
    }
    if (node.modifier == OsPredicateModifier::Direct && lhs.kind != Operand::Kind::Collection)
        return compareOperands(lhs, node.op, node.options, rhs);
    std::vector<Operand> elements;
    if (lhs.kind == Operand::Kind::Collection)
        elements = std::move(lhs.elements);
    else if (!lhs.isNull())
        elements.push_back(std::move(lhs));
    switch (node.modifier) {
    case OsPredicateModifier::Direct:
    case OsPredicateModifier::Any:
        for (auto const& element : elements) {
            if (compareOperands(element, node.op, node.options, rhs))
                return true;
        }
        return false;
    case OsPredicateModifier::All:
        for (auto const& element : elements) {
            if (!compareOperands(element, node.op, node.options, rhs))
                return false;
        }
        return true;
    case OsPredicateModifier::None:
        for (auto const& element : elements) {
            if (compareOperands(element, node.op, node.options, rhs))
                return false;
        }
        return true;
    }
    return false;
}

bool evaluateNode(OsPredicateNode const& node, OsPredicateTarget const& target)
{
    switch (node.kind) {
    case OsPredicateNode::Kind::True: return true;
    case OsPredicateNode::Kind::False: return false;
    case OsPredicateNode::Kind::Block: return node.block ? node.block(target) : false;
    case OsPredicateNode::Kind::Not: return !evaluateNode(*node.children.front(), target);
    case OsPredicateNode::Kind::And:
        for (auto const& child : node.children) {
            if (!evaluateNode(*child, target))
                return false;
        }
        return true;
    case OsPredicateNode::Kind::Or:
        for (auto const& child : node.children) {
            if (evaluateNode(*child, target))
                return true;
        }
        return false;
    case OsPredicateNode::Kind::Comparison: return evaluateComparison(node, target);
    }
    return false;
}

std::shared_ptr<OsPredicateNode const> constantNode(bool value)
{
    auto node = std::make_shared<OsPredicateNode>();
    node->kind = value ? OsPredicateNode::Kind::True : OsPredicateNode::Kind::False;
    return node;
}

} // namespace OsPredicateDetail

// ---- Construction ---------------------------------------------------------------

OsResult<OsPredicate> OsPredicate::parse(std::string_view format, std::vector<OsPredicateArgument> const& arguments)
{
    auto node = TRY(OsPredicateParseFormat(format, arguments));
    return OsPredicate(std::move(node));
}

OsPredicate OsPredicate::predicateWithFormat(std::string_view format, std::vector<OsPredicateArgument> const& arguments)
{
    auto result = parse(format, arguments);
    if (!result) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "valid format", result.error().localizedDescription());
        return falsePredicate();
    }
    return std::move(result).value();
}

OsPredicate OsPredicate::truePredicate()
{
    return OsPredicate(OsPredicateDetail::constantNode(true));
}

OsPredicate OsPredicate::falsePredicate()
{
    return OsPredicate(OsPredicateDetail::constantNode(false));
}

OsPredicate OsPredicate::andPredicate(std::vector<OsPredicate> const& predicates)
{
    if (predicates.size() == 1)
        return predicates.front();
    auto node = std::make_shared<OsPredicateNode>();
    node->kind = predicates.empty() ? OsPredicateNode::Kind::True : OsPredicateNode::Kind::And;
    for (auto const& predicate : predicates)
        node->children.push_back(predicate.node());
    return OsPredicate(std::move(node));
}

OsPredicate OsPredicate::orPredicate(std::vector<OsPredicate> const& predicates)
{
    if (predicates.size() == 1)
        return predicates.front();
    auto node = std::make_shared<OsPredicateNode>();
    node->kind = predicates.empty() ? OsPredicateNode::Kind::False : OsPredicateNode::Kind::Or;
    for (auto const& predicate : predicates)
        node->children.push_back(predicate.node());
    return OsPredicate(std::move(node));
}

OsPredicate OsPredicate::notPredicate(OsPredicate const& predicate)
{
    auto node = std::make_shared<OsPredicateNode>();
    node->kind = OsPredicateNode::Kind::Not;
    node->children.push_back(predicate.node());
    return OsPredicate(std::move(node));
}

OsPredicate OsPredicate::predicateWithBlock(std::function<bool(OsPredicateTarget const&)> block)
{
    auto node = std::make_shared<OsPredicateNode>();
    node->kind = OsPredicateNode::Kind::Block;
    node->block = std::move(block);
    return OsPredicate(std::move(node));
}

OsPredicate OsPredicate::comparison(std::string_view keyPath, OsPredicateOperator op, OsPredicateArgument value, unsigned options)
{
    std::string format = "%K " + std::string(OsPredicateDetail::operatorText(op)) + " %@";
    auto result = OsPredicateParseFormat(format, { OsPredicateArgument::key(std::string(keyPath)), std::move(value) });
    if (!result) {
        OsReportAssertionFailure(__FILE__, __LINE__, __func__, "valid comparison", result.error().localizedDescription());
        return falsePredicate();
    }
    auto node = std::make_shared<OsPredicateNode>(*result.value());
    node->options = options;
    return OsPredicate(std::move(node));
}

bool OsPredicate::evaluateWithObject(OsManagedObject const& object) const
{
    OsPredicateTarget target;
    target.object = &object;
    return OsPredicateDetail::evaluateNode(*m_node, target);
}

bool OsPredicate::evaluateWithObject(OsDictionary const& dictionary) const
{
    OsPredicateTarget target;
    target.dictionary = &dictionary;
    return OsPredicateDetail::evaluateNode(*m_node, target);
}

std::string OsPredicate::predicateFormat() const
{
    return m_node->format();
}

bool OsPredicate::requiresMemoryEvaluation() const
{
    return m_node->requiresMemory();
}

std::ostream& operator<<(std::ostream& out, OsPredicate const& predicate)
{
    return out << predicate.predicateFormat();
}
