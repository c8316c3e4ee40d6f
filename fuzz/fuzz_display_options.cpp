// The package's display options parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubKestraneDisplayOptionsParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubKestraneDisplayOptionsParser parser;
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/input.xml"));
    return 0;
}
