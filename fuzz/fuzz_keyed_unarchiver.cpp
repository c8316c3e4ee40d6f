// Keyed archives (in either property-list form) decoded with the plain
// collection and value classes allowed.
#include "FuzzSupport.h"
#include "OsKeyedUnarchiver.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    static OsArchiveDecoder::ClassSet const allowed { "OsArray", "OsDictionary", "OsString", "OsNumber", "OsDate", "OsData", "OsSet",
        "OsURL", "OsUUID" };
    (void)OsKeyedUnarchiver::unarchivedObjectOfClasses(allowed, FuzzData(data, size));
    return 0;
}
