#pragma once

// The parsed form of predicates, shared by the parser, the in-memory
// evaluator and the SQL compiler. Not part of the public interface.

#include "OsPredicate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct OsPredicateExpression {
    enum class Kind {
        KeyPath,        // keyPath (empty = SELF)
        Constant,       // constant
        Object,         // object, compared by its current object ID
        ObjectID,       // objectID
        Aggregate,      // elements
        ClassTest,      // className, classTest
    };
    Kind kind { Kind::Constant };
    std::vector<std::string> keyPath;
    OsValue constant;
    std::shared_ptr<OsManagedObject const> object;
    OsManagedObjectID objectID;
    std::vector<OsPredicateExpression> elements;
    std::string className;
    std::function<bool(OsObject const&)> classTest;

    bool isSelf() const { return kind == Kind::KeyPath && keyPath.empty(); }
    std::string format() const;
};

enum class OsPredicateModifier { Direct, Any, All, None };

struct OsPredicateNode {
    enum class Kind { True, False, Comparison, And, Or, Not, Block };
    Kind kind { Kind::True };

    OsPredicateExpression lhs;
    OsPredicateExpression rhs;
    OsPredicateOperator op { OsPredicateOperator::Equal };
    OsPredicateModifier modifier { OsPredicateModifier::Direct };
    unsigned options { 0 };

    std::vector<std::shared_ptr<OsPredicateNode const>> children;
    std::function<bool(OsPredicateTarget const&)> block;

    std::string format() const;
    bool requiresMemory() const;
};

// Builds predicates from format strings.
OsResult<std::shared_ptr<OsPredicateNode const>> OsPredicateParseFormat(std::string_view format, std::vector<OsPredicateArgument> const& arguments);

// Converting a value the way it is compared with an attribute, the same in
// SQL and in memory: a constant compared with an attribute takes the
// attribute's kind where it converts; numbers compared with strings become
// their text; numeric text compared with numbers becomes a number.
class OsAttributeDescription;
OsValue OsPredicateCoerceConstant(OsValue const& value, OsAttributeDescription const* attribute);
// The text form of a number, as compared with string attributes.
std::string OsPredicateNumberText(OsValue const& value);
