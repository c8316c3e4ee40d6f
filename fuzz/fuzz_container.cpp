// The package's container parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubContainerParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubContainerParser parser;
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/input.xml"));
    return 0;
}
