#pragma once

#include "OsManagedObjectID.h"
#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

class OsManagedObject;
class OsObject;
struct OsPredicateNode;

// What a block predicate is evaluated against: a managed object or a
// dictionary (one of the two is set).
struct OsPredicateTarget {
    OsManagedObject const* object { nullptr };
    OsDictionary const* dictionary { nullptr };
};

// One argument of a predicate format: a value (for %@, %d, %f... and IN
// lists), a managed object or object ID (compared by identity), a key name
// (for %K), an array, or a class (for "SELF isKindOfClass: %@").
class OsPredicateArgument {
public:
    struct Key { std::string name; };
    struct ClassTest {
        std::string name;
        std::function<bool(OsObject const&)> test;
    };
    using Array = std::vector<OsPredicateArgument>;

    OsPredicateArgument() : m_value(OsValue()) { }
    OsPredicateArgument(OsValue value) : m_value(std::move(value)) { }
    template<class T, std::enable_if_t<std::is_constructible_v<OsValue, T&&> && !std::is_same_v<std::decay_t<T>, OsValue>
                                           && (!std::is_pointer_v<std::decay_t<T>> || std::is_same_v<std::decay_t<T>, char const*>
                                               || std::is_same_v<std::decay_t<T>, char*>),
                  int> = 0>
    OsPredicateArgument(T&& value) : m_value(OsValue(std::forward<T>(value))) { }
    template<class T, std::enable_if_t<std::is_base_of_v<OsManagedObject, T>, int> = 0>
    OsPredicateArgument(std::shared_ptr<T> object) : m_value(std::shared_ptr<OsManagedObject const>(std::move(object))) { }
    OsPredicateArgument(OsManagedObjectID id) : m_value(std::move(id)) { }
    OsPredicateArgument(Array elements) : m_value(std::move(elements)) { }
    OsPredicateArgument(std::vector<std::string> const& strings);
    OsPredicateArgument(std::set<std::string> const& strings);
    OsPredicateArgument(std::vector<int64_t> const& numbers);

    static OsPredicateArgument key(std::string name) { return OsPredicateArgument(Key { std::move(name) }); }
    // Matches objects whose className() (or entity name) is the name.
    static OsPredicateArgument className(std::string name);
    // Matches objects of the C++ class T or one derived from it.
    template<class T> static OsPredicateArgument kindOfClass()
    {
        return OsPredicateArgument(ClassTest { OsDemangle(typeid(T).name()), [](OsObject const& o) { return dynamic_cast<T const*>(&o) != nullptr; } });
    }

    using Storage = std::variant<OsValue, std::shared_ptr<OsManagedObject const>, OsManagedObjectID, Key, Array, ClassTest>;
    Storage const& storage() const { return m_value; }

private:
    explicit OsPredicateArgument(Key key) : m_value(std::move(key)) { }
    explicit OsPredicateArgument(ClassTest test) : m_value(std::move(test)) { }
    Storage m_value;
};

enum class OsPredicateOperator {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    BeginsWith, EndsWith, Contains, Like, In,
    KindOfClass,
};

// Option bits of string comparisons: [c], [d], [n] (OsStoreText::Option).
enum : unsigned {
    OsPredicateCaseInsensitive = 1,
    OsPredicateDiacriticInsensitive = 2,
    OsPredicateNormalized = 4,
};

// A predicate: parsed from a format string, or built from parts. It compiles
// to SQL whose every argument is bound (never pasted into the text), and it
// also evaluates in memory against managed objects and dictionaries; both
// give the same answer. Block predicates and class tests evaluate only in
// memory (a fetch with one reads the candidate rows and filters them).
//
// Grammar: comparisons "key op value" joined with AND/&&, OR/||, NOT/!, and
// parentheses; TRUEPREDICATE, FALSEPREDICATE. Operators: = == != <> < <= =<
// > >= => BEGINSWITH ENDSWITH CONTAINS LIKE IN, with [c], [d], [n] options;
// modifiers ANY, SOME, ALL, NONE before a to-many key path. Values: %@ %K %d
// %i %ld %lld %lu %llu %u %f %lf %g %s, numbers, 'quoted' or "quoted"
// strings, NULL/NIL, TRUE/YES, FALSE/NO, {a, b} lists, SELF. Key paths go
// through to-one relationships ("parentItem.expectedDate"); a to-many step
// makes the comparison an ANY unless a modifier says otherwise.
class OsPredicate {
public:
    static OsResult<OsPredicate> parse(std::string_view format, std::vector<OsPredicateArgument> const& arguments = {});
    // For formats written in code: a malformed format is reported (non-fatal
    // assertion) and gives a predicate that matches nothing.
    static OsPredicate predicateWithFormat(std::string_view format, std::vector<OsPredicateArgument> const& arguments = {});

    static OsPredicate truePredicate();
    static OsPredicate falsePredicate();
    static OsPredicate andPredicate(std::vector<OsPredicate> const&);
    static OsPredicate orPredicate(std::vector<OsPredicate> const&);
    static OsPredicate notPredicate(OsPredicate const&);
    static OsPredicate predicateWithBlock(std::function<bool(OsPredicateTarget const&)>);
    // "keyPath op value" without a format string.
    static OsPredicate comparison(std::string_view keyPath, OsPredicateOperator, OsPredicateArgument value, unsigned options = 0);

    bool evaluateWithObject(OsManagedObject const&) const;
    bool evaluateWithObject(OsDictionary const&) const;

    // The predicate written back as a format with its values in place
    // (strings quoted), for logs and tests.
    std::string predicateFormat() const;
    // True when some part can only be evaluated in memory.
    bool requiresMemoryEvaluation() const;

    std::shared_ptr<OsPredicateNode const> const& node() const { return m_node; }
    explicit OsPredicate(std::shared_ptr<OsPredicateNode const> node) : m_node(std::move(node)) { }

private:
    std::shared_ptr<OsPredicateNode const> m_node;
};

std::ostream& operator<<(std::ostream&, OsPredicate const&);
