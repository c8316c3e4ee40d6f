#include "OsStoreSQLCompiler.h"

#include "OsEntityDescription.h"
#include "OsManagedObject.h"
#include "OsPredicatePrivate.h"
#include "OsPropertyList.h"
#include "OsStoreDatabase.h"
#include "OsStoreError.h"
#include "OsStoreText.h"

#include <map>

namespace OsStoreSQLCompilerDetail {

struct NotCompilable { };

struct Scope {
    std::string alias;
    OsEntityDescription const* entity;
    std::string* joins;
    std::map<std::string, std::string>* joinAliases;
};

struct Resolved {
    enum class Kind { Attribute, ToOne, Self, ToMany } kind { Kind::Self };
    std::string sql;
    OsAttributeDescription const* attribute { nullptr };
    OsEntityDescription const* entity { nullptr };   // destination of a to-one, the entity of SELF
    OsRelationshipDescription const* toMany { nullptr };
    std::string ownerAlias;
    std::vector<std::string> rest;
};

class Compiler {
public:
    explicit Compiler(OsEntityDescription const& root)
        : m_root(root)
    {
    }

    OsResult<OsStoreQuery> run(std::optional<OsPredicate> const& predicate, std::vector<OsSortDescriptor> const& sorts)
    {
        OsStoreQuery query;
        Scope scope { "t0", &m_root, &query.joins, &m_joinAliases };
        if (predicate) {
            if (predicate->node()->requiresMemory()) {
                query.compiledPredicate = false;
            } else {
                auto where = compileNode(*predicate->node(), scope, query.bindings);
                if (!where)
                    return where.error();
                if (m_notCompilable) {
                    query.compiledPredicate = false;
                    query.bindings.clear();
                    query.joins.clear();
                    m_joinAliases.clear();
                } else if (*where != "1") {
                    query.where = *where;
                }
            }
        }
        for (auto const& sort : sorts) {
            auto path = splitKeyPath(sort.key());
            auto resolved = resolve(path, scope);
            if (!resolved)
                return resolved.error();
            if (resolved->kind != Resolved::Kind::Attribute)
                return OsStoreMakeError(OsStoreError::InvalidRequest, "cannot sort " + m_root.name() + " by " + sort.key() + ": it is not an attribute");
            std::string term = resolved->sql;
            if (resolved->attribute->attributeType() == OsAttributeType::String) {
                if (auto collation = OsStoreText::sqliteCollationName(sort.comparator()); *collation)
                    term += std::string(" COLLATE ") + collation;
            }
            term += sort.ascending() ? " ASC" : " DESC";
            query.orderBy += term + ", ";
        }
        query.orderBy += "t0.\"_pk\" ASC";
        return query;
    }

private:
    static std::vector<std::string> splitKeyPath(std::string const& key)
    {
        std::vector<std::string> components;
        size_t start = 0;
        while (start <= key.size()) {
            size_t dot = key.find('.', start);
            if (dot == std::string::npos)
                dot = key.size();
            components.push_back(key.substr(start, dot - start));
            start = dot + 1;
        }
        if (!components.empty() && (components.front() == "self" || components.front() == "SELF"))
            components.erase(components.begin());
        return components;
    }

    OsResult<Resolved> resolve(std::vector<std::string> const& path, Scope const& scope)
    {
        Resolved resolved;
        std::string alias = scope.alias;
        OsEntityDescription const* entity = scope.entity;
        if (path.empty()) {
            resolved.kind = Resolved::Kind::Self;
            resolved.sql = alias + ".\"_pk\"";
            resolved.entity = entity;
            return resolved;
        }
        for (size_t i = 0; i < path.size(); ++i) {
            auto const& key = path[i];
            auto property = entity->propertyNamed(key);
            bool last = i + 1 == path.size();
            if (property.kind == OsEntityDescription::Property::Kind::Attribute) {
                if (!last) {
                    m_notCompilable = true; // a key path into a transformable value
                    return resolved;
                }
                resolved.kind = Resolved::Kind::Attribute;
                resolved.attribute = &entity->attributes()[property.index];
                resolved.sql = alias + "." + OsStoreDatabase::quote(key);
                return resolved;
            }
            if (property.kind == OsEntityDescription::Property::Kind::Relationship) {
                auto const& relationship = entity->relationships()[property.index];
                if (relationship.isToMany()) {
                    resolved.kind = Resolved::Kind::ToMany;
                    resolved.toMany = &relationship;
                    resolved.ownerAlias = alias;
                    resolved.rest.assign(path.begin() + long(i) + 1, path.end());
                    return resolved;
                }
                if (last) {
                    resolved.kind = Resolved::Kind::ToOne;
                    resolved.sql = alias + "." + OsStoreDatabase::quote(key);
                    resolved.entity = relationship.destinationEntity();
                    return resolved;
                }
                std::string joinKey = alias + "." + key;
                auto found = scope.joinAliases->find(joinKey);
                std::string next;
                if (found != scope.joinAliases->end()) {
                    next = found->second;
                } else {
                    next = "j" + std::to_string(++m_aliasCounter);
                    (*scope.joinAliases)[joinKey] = next;
                    *scope.joins += " LEFT JOIN " + OsStoreDatabase::quote(relationship.destinationEntity()->name()) + " " + next + " ON "
                        + next + ".\"_pk\" = " + alias + "." + OsStoreDatabase::quote(key);
                }
                alias = next;
                entity = relationship.destinationEntity();
                continue;
            }
            return OsStoreMakeError(OsStoreError::InvalidRequest, "keypath " + joined(path) + " not found in entity " + scope.entity->name());
        }
        return resolved;
    }

    static std::string joined(std::vector<std::string> const& path)
    {
        std::string out;
        for (size_t i = 0; i < path.size(); ++i)
            out += (i ? "." : "") + path[i];
        return out;
    }

    OsResult<std::string> compileNode(OsPredicateNode const& node, Scope const& scope, std::vector<OsValue>& bindings)
    {
        switch (node.kind) {
        case OsPredicateNode::Kind::True: return std::string("1");
        case OsPredicateNode::Kind::False: return std::string("0");
        case OsPredicateNode::Kind::Block:
            m_notCompilable = true;
            return std::string("1");
        case OsPredicateNode::Kind::Not: {
            auto inner = TRY(compileNode(*node.children.front(), scope, bindings));
            return "NOT (" + inner + ")";
        }
        case OsPredicateNode::Kind::And:
        case OsPredicateNode::Kind::Or: {
            if (node.children.empty())
                return std::string(node.kind == OsPredicateNode::Kind::And ? "1" : "0");
            std::string out;
            for (size_t i = 0; i < node.children.size(); ++i) {
                auto part = TRY(compileNode(*node.children[i], scope, bindings));
                out += (i ? (node.kind == OsPredicateNode::Kind::And ? " AND " : " OR ") : "") + ("(" + part + ")");
            }
            return out;
        }
        case OsPredicateNode::Kind::Comparison:
            return compileComparison(node, scope, bindings);
        }
        return std::string("0");
    }

    static bool isConstant(OsPredicateExpression const& e)
    {
        return e.kind == OsPredicateExpression::Kind::Constant || e.kind == OsPredicateExpression::Kind::Object
            || e.kind == OsPredicateExpression::Kind::ObjectID || e.kind == OsPredicateExpression::Kind::Aggregate;
    }

    static OsPredicateOperator mirrored(OsPredicateOperator op)
    {
        switch (op) {
        case OsPredicateOperator::Less: return OsPredicateOperator::Greater;
        case OsPredicateOperator::LessOrEqual: return OsPredicateOperator::GreaterOrEqual;
        case OsPredicateOperator::Greater: return OsPredicateOperator::Less;
        case OsPredicateOperator::GreaterOrEqual: return OsPredicateOperator::LessOrEqual;
        default: return op;
        }
    }

    OsResult<std::string> compileComparison(OsPredicateNode const& node, Scope const& scope, std::vector<OsValue>& bindings)
    {
        if (node.op == OsPredicateOperator::KindOfClass) {
            m_notCompilable = true;
            return std::string("1");
        }
        bool lhsKey = node.lhs.kind == OsPredicateExpression::Kind::KeyPath;
        bool rhsKey = node.rhs.kind == OsPredicateExpression::Kind::KeyPath;
        if (!lhsKey && !rhsKey) {
            // Constants only: decided now.
            OsPredicateNode copy = node;
            OsPredicate predicate(std::make_shared<OsPredicateNode>(copy));
            return std::string(predicate.evaluateWithObject(OsDictionary()) ? "1" : "0");
        }
        if (lhsKey && rhsKey)
            return compileKeyAgainstKey(node, scope);
        if (!lhsKey) {
            // "value op key": "value IN key" tests membership (or a substring).
            auto rhs = TRY(resolve(node.rhs.keyPath, scope));
            if (m_notCompilable)
                return std::string("1");
            if (node.op == OsPredicateOperator::In) {
                if (rhs.kind == Resolved::Kind::ToMany && rhs.rest.empty()) {
                    OsPredicateNode membership = node;
                    membership.lhs = node.rhs;
                    membership.rhs = node.lhs;
                    membership.op = OsPredicateOperator::Equal;
                    return compileToMany(membership, rhs, scope, bindings, OsPredicateModifier::Any);
                }
                if (rhs.kind == Resolved::Kind::Attribute && node.lhs.kind == OsPredicateExpression::Kind::Constant) {
                    OsValue value = OsPredicateCoerceConstant(node.lhs.constant, rhs.attribute);
                    if (!value.isString() || rhs.attribute->attributeType() != OsAttributeType::String)
                        return compileScalar(rhs, OsPredicateOperator::Equal, node.options, node.lhs, bindings);
                    bindings.push_back(value);
                    return "folira_match(3, " + std::to_string(node.options) + ", " + rhs.sql + ", ?)";
                }
                m_notCompilable = true;
                return std::string("1");
            }
            if (node.op != OsPredicateOperator::Equal && node.op != OsPredicateOperator::NotEqual && node.op != OsPredicateOperator::Less
                && node.op != OsPredicateOperator::LessOrEqual && node.op != OsPredicateOperator::Greater && node.op != OsPredicateOperator::GreaterOrEqual) {
                m_notCompilable = true;
                return std::string("1");
            }
            OsPredicateNode swapped = node;
            std::swap(swapped.lhs, swapped.rhs);
            swapped.op = mirrored(node.op);
            return compileComparison(swapped, scope, bindings);
        }
        auto lhs = TRY(resolve(node.lhs.keyPath, scope));
        if (m_notCompilable)
            return std::string("1");
        if (lhs.kind == Resolved::Kind::ToMany) {
            auto modifier = node.modifier == OsPredicateModifier::Direct ? OsPredicateModifier::Any : node.modifier;
            if (node.modifier == OsPredicateModifier::Direct && node.op == OsPredicateOperator::Contains && lhs.rest.empty()) {
                OsPredicateNode membership = node;
                membership.op = OsPredicateOperator::Equal;
                return compileToMany(membership, lhs, scope, bindings, OsPredicateModifier::Any);
            }
            return compileToMany(node, lhs, scope, bindings, modifier);
        }
        if (node.modifier == OsPredicateModifier::All || node.modifier == OsPredicateModifier::None) {
            // A modifier on a single value: the value is a one-element collection.
            std::string inner = TRY(compileScalar(lhs, node.op, node.options, node.rhs, bindings));
            if (node.modifier == OsPredicateModifier::None)
                return "(" + lhs.sql + " IS NULL OR NOT (" + inner + "))";
            return "(" + lhs.sql + " IS NULL OR (" + inner + "))";
        }
        if (node.modifier == OsPredicateModifier::Any && lhs.kind != Resolved::Kind::Self) {
            std::string inner = TRY(compileScalar(lhs, node.op, node.options, node.rhs, bindings));
            return "(" + lhs.sql + " IS NOT NULL AND (" + inner + "))";
        }
        return compileScalar(lhs, node.op, node.options, node.rhs, bindings);
    }

    OsResult<std::string> compileToMany(OsPredicateNode const& node, Resolved const& lhs, Scope const& scope,
        std::vector<OsValue>& bindings, OsPredicateModifier modifier)
    {
        auto const& relationship = *lhs.toMany;
        auto destination = relationship.destinationEntity();
        std::string alias = "s" + std::to_string(++m_aliasCounter);
        std::string from;
        std::string link;
        std::string owner = lhs.ownerAlias + ".\"_pk\"";
        switch (relationship.storage()) {
        case OsRelationshipStorage::InverseColumn:
            from = OsStoreDatabase::quote(destination->name()) + " " + alias;
            link = alias + "." + OsStoreDatabase::quote(relationship.inverseRelationship()->name()) + " = " + owner;
            break;
        case OsRelationshipStorage::JoinTable:
            from = OsStoreDatabase::quote(relationship.joinTableName()) + " " + alias + "_j JOIN " + OsStoreDatabase::quote(destination->name())
                + " " + alias + " ON " + alias + ".\"_pk\" = " + alias + "_j.\"target\"";
            link = alias + "_j.\"source\" = " + owner;
            break;
        case OsRelationshipStorage::InverseJoinTable:
            from = OsStoreDatabase::quote(relationship.joinTableName()) + " " + alias + "_j JOIN " + OsStoreDatabase::quote(destination->name())
                + " " + alias + " ON " + alias + ".\"_pk\" = " + alias + "_j.\"source\"";
            link = alias + "_j.\"target\" = " + owner;
            break;
        case OsRelationshipStorage::Column:
            return OsStoreMakeError(OsStoreError::InvalidRequest, "to-many relationship stored as a column");
        }
        std::string innerJoins;
        std::map<std::string, std::string> innerAliases;
        Scope inner { alias, destination, &innerJoins, &innerAliases };
        OsPredicateNode element = node;
        element.lhs.keyPath = lhs.rest;
        element.modifier = OsPredicateModifier::Direct;
        std::vector<OsValue> innerBindings;
        auto condition = TRY(compileComparison(element, inner, innerBindings));
        if (m_notCompilable)
            return std::string("1");
        for (auto& binding : innerBindings)
            bindings.push_back(std::move(binding));
        std::string subquery = "SELECT 1 FROM " + from + innerJoins + " WHERE " + link;
        switch (modifier) {
        case OsPredicateModifier::All:
            return "NOT EXISTS (" + subquery + " AND NOT (" + condition + "))";
        case OsPredicateModifier::None:
            return "NOT EXISTS (" + subquery + " AND (" + condition + "))";
        default:
            return "EXISTS (" + subquery + " AND (" + condition + "))";
        }
    }

    // The primary key an object constant stands for in a table of the
    // entity, or -1 (matches no row) for another entity or an unsaved object.
    static int64_t keyFor(OsPredicateExpression const& constant, OsEntityDescription const* entity)
    {
        OsManagedObjectID id = constant.kind == OsPredicateExpression::Kind::Object ? constant.object->objectID() : constant.objectID;
        if (id.isNull() || id.isTemporaryID() || !entity || id.entityName() != entity->name())
            return -1;
        return id.primaryKey();
    }

    static OsValue storable(OsValue const& value)
    {
        if (value.isArray() || value.isDictionary()) {
            auto data = OsPropertyListSerialize(value, OsPropertyListFormat::Binary);
            return data ? OsValue(std::move(*data)) : OsValue();
        }
        return value;
    }

    OsResult<std::string> compileScalar(Resolved const& lhs, OsPredicateOperator op, unsigned options, OsPredicateExpression const& rhs,
        std::vector<OsValue>& bindings)
    {
        bool objectSide = lhs.kind == Resolved::Kind::ToOne || lhs.kind == Resolved::Kind::Self;
        if (op == OsPredicateOperator::In) {
            if (rhs.kind == OsPredicateExpression::Kind::Aggregate) {
                std::vector<std::string> placeholders;
                bool hasNull = false;
                for (auto const& element : rhs.elements) {
                    if (element.kind == OsPredicateExpression::Kind::Constant && element.constant.isNull()) {
                        hasNull = true;
                        continue;
                    }
                    if (objectSide) {
                        if (element.kind == OsPredicateExpression::Kind::Object || element.kind == OsPredicateExpression::Kind::ObjectID) {
                            bindings.push_back(OsValue(keyFor(element, lhs.entity)));
                            placeholders.push_back("?");
                        }
                        continue;
                    }
                    if (element.kind != OsPredicateExpression::Kind::Constant)
                        continue;
                    OsValue value = storable(OsPredicateCoerceConstant(element.constant, lhs.attribute));
                    if (foldsStrings(options) && value.isString())
                        value = OsStoreText::fold(*value.ifString(), options);
                    bindings.push_back(std::move(value));
                    placeholders.push_back("?");
                }
                std::string column = objectSide || !foldsStrings(options) ? lhs.sql : fold(lhs.sql, options);
                std::string out;
                if (!placeholders.empty()) {
                    out = "(" + column + " IN (";
                    for (size_t i = 0; i < placeholders.size(); ++i)
                        out += (i ? ", " : "") + placeholders[i];
                    out += ") AND " + lhs.sql + " IS NOT NULL)";
                }
                if (hasNull)
                    out = out.empty() ? lhs.sql + " IS NULL" : "(" + out + " OR " + lhs.sql + " IS NULL)";
                return out.empty() ? std::string("0") : out;
            }
            if (rhs.kind == OsPredicateExpression::Kind::Constant && !objectSide) {
                // "key IN 'text'": the key's text is a part of the value.
                OsValue value = OsPredicateCoerceConstant(rhs.constant, lhs.attribute);
                if (value.isString() && lhs.attribute->attributeType() == OsAttributeType::String) {
                    bindings.push_back(std::move(value));
                    return "folira_match(3, " + std::to_string(options) + ", ?, " + lhs.sql + ")";
                }
            }
            return compileScalar(lhs, OsPredicateOperator::Equal, options, rhs, bindings);
        }
        if (rhs.kind == OsPredicateExpression::Kind::Aggregate)
            return std::string("0");
        if (objectSide) {
            bool isObject = rhs.kind == OsPredicateExpression::Kind::Object || rhs.kind == OsPredicateExpression::Kind::ObjectID;
            bool isNull = rhs.kind == OsPredicateExpression::Kind::Constant && rhs.constant.isNull();
            if (op != OsPredicateOperator::Equal && op != OsPredicateOperator::NotEqual)
                return std::string("0");
            std::string negate = op == OsPredicateOperator::NotEqual ? " NOT" : "";
            if (isNull)
                return lhs.sql + " IS" + negate + " NULL";
            if (!isObject)
                return std::string(op == OsPredicateOperator::NotEqual ? "1" : "0");
            bindings.push_back(OsValue(keyFor(rhs, lhs.entity)));
            return lhs.sql + " IS" + negate + " ?";
        }
        if (rhs.kind != OsPredicateExpression::Kind::Constant) {
            // An object compared with an attribute: equal to nothing.
            if (op == OsPredicateOperator::NotEqual)
                return std::string("1");
            return std::string("0");
        }
        OsValue value = storable(OsPredicateCoerceConstant(rhs.constant, lhs.attribute));
        bool folding = foldsStrings(options);
        std::string column = folding ? fold(lhs.sql, options) : lhs.sql;
        if (folding && value.isString())
            value = OsStoreText::fold(*value.ifString(), options);
        switch (op) {
        case OsPredicateOperator::Equal:
        case OsPredicateOperator::NotEqual: {
            std::string negate = op == OsPredicateOperator::NotEqual ? " NOT" : "";
            if (value.isNull())
                return lhs.sql + " IS" + negate + " NULL";
            bindings.push_back(std::move(value));
            return column + " IS" + negate + " ?";
        }
        case OsPredicateOperator::Less:
        case OsPredicateOperator::LessOrEqual:
        case OsPredicateOperator::Greater:
        case OsPredicateOperator::GreaterOrEqual: {
            if (value.isNull())
                return std::string("0");
            char const* symbol = op == OsPredicateOperator::Less ? " < " : op == OsPredicateOperator::LessOrEqual ? " <= " : op == OsPredicateOperator::Greater ? " > " : " >= ";
            bindings.push_back(std::move(value));
            return "(" + column + symbol + "? AND " + lhs.sql + " IS NOT NULL)";
        }
        case OsPredicateOperator::BeginsWith:
        case OsPredicateOperator::EndsWith:
        case OsPredicateOperator::Contains:
        case OsPredicateOperator::Like: {
            if (!value.isString())
                return std::string("0");
            int code = op == OsPredicateOperator::BeginsWith ? 1 : op == OsPredicateOperator::EndsWith ? 2 : op == OsPredicateOperator::Contains ? 3 : 4;
            // The value was folded above when the options fold; the function folds the column.
            bindings.push_back(std::move(value));
            return "folira_match(" + std::to_string(code) + ", " + std::to_string(options) + ", " + lhs.sql + ", ?)";
        }
        default:
            m_notCompilable = true;
            return std::string("1");
        }
    }

    static bool foldsStrings(unsigned options)
    {
        return options & (OsPredicateCaseInsensitive | OsPredicateDiacriticInsensitive);
    }

    static std::string fold(std::string const& column, unsigned options)
    {
        return "folira_fold(" + column + ", " + std::to_string(options) + ")";
    }

    OsResult<std::string> compileKeyAgainstKey(OsPredicateNode const& node, Scope const& scope)
    {
        auto lhs = TRY(resolve(node.lhs.keyPath, scope));
        if (m_notCompilable)
            return std::string("1");
        auto rhs = TRY(resolve(node.rhs.keyPath, scope));
        if (m_notCompilable)
            return std::string("1");
        if (lhs.kind == Resolved::Kind::ToMany || rhs.kind == Resolved::Kind::ToMany || lhs.kind != rhs.kind || node.modifier != OsPredicateModifier::Direct) {
            m_notCompilable = true;
            return std::string("1");
        }
        bool sameKind = lhs.kind != Resolved::Kind::Attribute || lhs.attribute->attributeType() == rhs.attribute->attributeType();
        if (!sameKind) {
            m_notCompilable = true;
            return std::string("1");
        }
        std::string a = foldsStrings(node.options) ? fold(lhs.sql, node.options) : lhs.sql;
        std::string b = foldsStrings(node.options) ? fold(rhs.sql, node.options) : rhs.sql;
        switch (node.op) {
        case OsPredicateOperator::Equal: return a + " IS " + b;
        case OsPredicateOperator::NotEqual: return a + " IS NOT " + b;
        case OsPredicateOperator::Less: return "(" + a + " < " + b + " AND " + lhs.sql + " IS NOT NULL AND " + rhs.sql + " IS NOT NULL)";
        case OsPredicateOperator::LessOrEqual: return "(" + a + " <= " + b + " AND " + lhs.sql + " IS NOT NULL AND " + rhs.sql + " IS NOT NULL)";
        case OsPredicateOperator::Greater: return "(" + a + " > " + b + " AND " + lhs.sql + " IS NOT NULL AND " + rhs.sql + " IS NOT NULL)";
        case OsPredicateOperator::GreaterOrEqual: return "(" + a + " >= " + b + " AND " + lhs.sql + " IS NOT NULL AND " + rhs.sql + " IS NOT NULL)";
        default:
            m_notCompilable = true;
            return std::string("1");
        }
    }

    OsEntityDescription const& m_root;
    std::map<std::string, std::string> m_joinAliases;
    int m_aliasCounter { 0 };
    bool m_notCompilable { false };
};

} // namespace OsStoreSQLCompilerDetail

OsResult<OsStoreQuery> OsStoreSQLCompiler::compile(OsEntityDescription const& entity, std::optional<OsPredicate> const& predicate,
    std::vector<OsSortDescriptor> const& sorts)
{
    OsStoreSQLCompilerDetail::Compiler compiler(entity);
    return compiler.run(predicate, sorts);
}
