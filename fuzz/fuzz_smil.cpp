// The media-overlay (SMIL) parser over any bytes.
#include "FuzzSupport.h"
#include "ZCEpubMediaOverlayParser.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    ZCEpubMediaOverlayParser parser("/fuzz/OEBPS/overlay.smil");
    (void)parser.parseData(FuzzData(data, size), std::string("/fuzz/OEBPS/overlay.smil"));
    return 0;
}
