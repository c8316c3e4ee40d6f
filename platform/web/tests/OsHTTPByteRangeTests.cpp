#include "OsURLSchemeHandler.h"

#include <gtest/gtest.h>

TEST(OsHTTPByteRange, ReadsRangeHeadersAgainstTheResourceSize)
{
    struct Row {
        char const* header;
        int64_t size;
        bool satisfiable;
        std::optional<OsHTTPByteRange> expected;
    };
    Row const rows[] = {
        { "bytes=100-199", 1000, true, OsHTTPByteRange { 100, 199 } },
        { "bytes=100-", 1000, true, OsHTTPByteRange { 100, 999 } },
        { "bytes=-100", 1000, true, OsHTTPByteRange { 900, 999 } },
        { "bytes=-5000", 1000, true, OsHTTPByteRange { 0, 999 } },
        { "bytes=0-0", 1000, true, OsHTTPByteRange { 0, 0 } },
        { "bytes=900-5000", 1000, true, OsHTTPByteRange { 900, 999 } }, // end clipped, length stays true
        { "Bytes= 2-5 ", 10, true, OsHTTPByteRange { 2, 5 } },
        { "bytes=0-1,4-5", 1000, true, std::nullopt },                 // several ranges: whole resource
        { "items=0-5", 1000, true, std::nullopt },
        { "bytes=1000-", 1000, false, std::nullopt },                  // begins at the end
        { "bytes=5-3", 1000, false, std::nullopt },
        { "bytes=-0", 1000, false, std::nullopt },
        { "bytes= -5-3", 1000, false, std::nullopt },
        { "bytes=-3-5", 1000, false, std::nullopt },
        { "bytes=x-5", 1000, false, std::nullopt },
        { "bytes=0-", 0, false, std::nullopt },
        { "bytes=99999999999999999999-", 1000, false, std::nullopt },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.header);
        auto parsed = OsHTTPByteRange::parse(row.header, row.size);
        ASSERT_EQ(parsed.hasValue(), row.satisfiable);
        if (parsed) {
            EXPECT_EQ(*parsed, row.expected);
        }
    }
    EXPECT_EQ((OsHTTPByteRange { 100, 199 }).contentRange(1000), "bytes 100-199/1000");
}

TEST(OsURLRequest, HeaderLookUpIgnoresCase)
{
    OsURLRequest request { "folira://book/a", "GET", { { "range", "bytes=0-1" }, { "Accept", "*/*" } } };
    EXPECT_EQ(request.valueForHTTPHeaderField("Range"), "bytes=0-1");
    EXPECT_EQ(request.valueForHTTPHeaderField("ACCEPT"), "*/*");
    EXPECT_EQ(request.valueForHTTPHeaderField("Origin"), std::nullopt);
}
