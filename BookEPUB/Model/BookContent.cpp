#include "BookContent.h"

OsError BookContent::SnapshotError::error() const
{
    OsError error("BookEPUB.BookContent.SnapshotError", int64_t(kind), OsDictionary {});
    if (auto const* failed = std::get_if<SnapshotFailed>(&payload); failed && !failed->errors.empty())
        error.withUnderlyingError(failed->errors.front());
    return error;
}
