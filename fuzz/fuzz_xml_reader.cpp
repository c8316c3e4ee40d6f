// The streaming XML reader and the document (tree and XPath) over any bytes.
#include "FuzzSupport.h"
#include "OsXMLDocument.h"
#include "OsXMLStreamReader.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    auto bytes = FuzzData(data, size);
    if (auto reader = OsXMLStreamReader::create(bytes)) {
        for (int steps = 0; steps < 100000; ++steps) {
            auto more = (*reader)->read();
            if (!more || !*more)
                break;
            (void)(*reader)->value();
            (void)(*reader)->attributes();
        }
    }
    if (auto document = OsXMLDocument::create(bytes))
        (void)(*document)->evaluateXPathToStrings("//text() | //@*");
    return 0;
}
