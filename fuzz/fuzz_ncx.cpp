// The NCX parser (navigation map and page lists) over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubNcxParser.h"
#include "ZCEpubOpfParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubNcxParser parser(std::make_shared<ZCEpubOpfParser>());
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/toc.ncx"));
    (void)parser.copyNavMap();
    (void)parser.copyPageLists();
    return 0;
}
