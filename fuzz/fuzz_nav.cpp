// The package's nav parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpub3NavParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpub3NavParser parser;
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/input.xml"));
    return 0;
}
