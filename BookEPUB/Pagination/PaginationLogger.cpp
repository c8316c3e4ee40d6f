#include "PaginationLogger.h"

namespace {

// The exclusive identifier: one fixed value for every pagination signpost.
constexpr OsSignpostID paginationExclusiveSignpostID = 0xEEEEB0B5B2B2EEEEull;

} // namespace

OsLog const& PaginationLogger()
{
    static OsLog const log("com.kestrane.Folira.YQT", "Pagination");
    return log;
}

void PaginationLogSignPostBegin(std::string_view name) { OsSignpost::beginInterval(PaginationLogger(), name, paginationExclusiveSignpostID); }

void PaginationLogSignPostEvent(std::string_view name) { OsSignpost::event(PaginationLogger(), name, paginationExclusiveSignpostID); }

void PaginationLogSignPostEnd(std::string_view name) { OsSignpost::endInterval(PaginationLogger(), name, paginationExclusiveSignpostID); }
