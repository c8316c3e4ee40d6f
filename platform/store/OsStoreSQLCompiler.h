#pragma once

#include "OsPredicate.h"
#include "OsResult.h"
#include "OsSortDescriptor.h"

#include <optional>
#include <string>
#include <vector>

class OsEntityDescription;

// A fetch turned into SQL over the entity's table (alias t0). Every value of
// the predicate is in `bindings`, in the order of the "?" in `where`; the
// text holds only quoted names of the model and fixed SQL.
struct OsStoreQuery {
    // False when the predicate has a part SQL cannot express (a block, a
    // class test, a key path into a transformable value): the caller reads
    // every row and evaluates the predicate in memory.
    bool compiledPredicate { true };
    std::string joins;                  // LEFT JOINs for key paths through to-one relationships
    std::string where;                  // empty: every row
    std::vector<OsValue> bindings;
    std::string orderBy;                // never empty: ends with the primary key
};

class OsStoreSQLCompiler {
public:
    // Unknown keys, sorting by a to-many or a relationship, give an error.
    static OsResult<OsStoreQuery> compile(OsEntityDescription const&, std::optional<OsPredicate> const&,
        std::vector<OsSortDescriptor> const&);
};
