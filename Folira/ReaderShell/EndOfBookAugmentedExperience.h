#pragma once

#include "BookEntityType.h"
#include "HXAugmentedExperience.h"
#include "OsValue.h"

#include <optional>
#include <string>

class PLBookInfo;

// The end-of-book fields of a book record, as they are stored.
struct EndOfBookRecordFields {
    OsValue endOfBookLocation;
    OsValue endOfBookConfidence;
    OsValue endOfBookValidRange;
    OsValue endOfBookVersion;

    // Read on the record's context queue.
    static EndOfBookRecordFields fromBookInfo(PLBookInfo const&);
};

// The experience that says where the book's end lies. Unreadable CFIs are
// logged and left out; the experience is always made.
HXAugmentedExperience makeEndOfBookAugmentedExperience(EndOfBookRecordFields const&, PageProgressDirection);
