// Predicate format strings, with a few arguments for their placeholders.
#include "FuzzSupport.h"
#include "OsPredicate.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view format(reinterpret_cast<char const*>(data), size);
    (void)OsPredicate::parse(format);
    (void)OsPredicate::parse(format, { OsPredicateArgument::key("title"), OsPredicateArgument::key("assetID") });
    return 0;
}
