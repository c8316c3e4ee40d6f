// The package's encryption parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubEncryptionParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubEncryptionParser parser;
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/input.xml"));
    return 0;
}
