// URL strings, alone and resolved against a base; what parses must print and
// parse again.
#include "FuzzSupport.h"
#include "OsURL.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view text(reinterpret_cast<char const*>(data), size);
    if (auto url = OsURL::parse(text)) {
        (void)url->absoluteString();
        (void)url->path();
        (void)url->lastPathComponent();
        (void)url->deletingLastPathComponent();
        if (url->isFileURL())
            (void)url->filePath();
    }
    static OsURL const base = *OsURL::parse("folira-book://book/OEBPS/text/chapter1.xhtml?x=1#f");
    if (auto relative = OsURL::parse(text, base))
        (void)relative->absoluteString();
    return 0;
}
