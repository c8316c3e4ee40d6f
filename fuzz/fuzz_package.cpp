// The package's package parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubOpfParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubOpfParser parser;
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/input.xml"));
    return 0;
}
