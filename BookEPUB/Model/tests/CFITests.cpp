#include "CFI.h"

#include <gtest/gtest.h>

TEST(CFI, RecognisesCFIsAndTheUnknownLocation)
{
    struct Case {
        char const* text;
        bool cfi;
        bool unknown;
    } cases[] = {
        { "epubcfi()", true, false },
        { "epubcfi(/6/4[chap01ref]!/4/2:0)", true, false },
        { "epubcfi(anything at all)", true, false },
        { "epubcfi_unknownlocation", false, true },
        { " epubcfi(/6/4)", false, false },
        { "epubcfi(/6/4", false, false },
        { "epubcfi(", false, false },
        { "", false, false },
        { "epubcfi_unknownlocation ", false, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCFI(c.text), c.cfi);
        EXPECT_EQ(isUnknownLocation(c.text), c.unknown);
    }
}

TEST(CFI, RedactsWordAssertionsOfCFIsOnly)
{
    struct Case {
        char const* text;
        char const* redacted;
    } cases[] = {
        { "epubcfi(/6/4[chap01ref]!/4[body01]/10[para05]/3:10)", "epubcfi(/6/4[redacted]!/4[redacted]/10[redacted]/3:10)" },
        { "text with [brackets] is no CFI", "text with [brackets] is no CFI" },
        { "epubcfi(/6/4[chap-01]!/4)", "epubcfi(/6/4[chap-01]!/4)" },
        { "epubcfi(/6/4[]!/4)", "epubcfi(/6/4[]!/4)" },
        { "epubcfi(/6/4[a.b]/2[x;s=b]/4[c d])", "epubcfi(/6/4[a.b]/2[x;s=b]/4[c d])" },
        { "epubcfi(/6/4[[nested]])", "epubcfi(/6/4[[redacted]])" },
        { "epubcfi(/6/4[chapître_1]!/2[\xe7\xab\xa0\xe7\xaf\x80])", "epubcfi(/6/4[redacted]!/2[redacted])" },
        { "epubcfi(/6/4[caf\x65\xcc\x81])", "epubcfi(/6/4[redacted])" },   // combining acute accent
        { "epubcfi(/6/4[bad\xff])", "epubcfi(/6/4[bad\xff])" },             // invalid UTF-8 is no word character
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(redactedCFI(c.text), c.redacted);
        EXPECT_EQ(redactedDescription(c.text), c.redacted);
    }
}

TEST(CFI, SpineIndexAndManifestID)
{
    struct Case {
        char const* text;
        std::optional<int64_t> spineIndex;
        std::optional<std::string> manifestID;
    } cases[] = {
        { "epubcfi(/6/4[chap01ref]!/4[body01]/10[para05]/3:10)", 1, "chap01ref" },
        { "epubcfi(/6/4!/4/2:0)", 1, std::nullopt },
        { "epubcfi(/6/3!/4)", std::nullopt, std::nullopt },
        { "epubcfi(/6)", std::nullopt, std::nullopt },
        { "epubcfi(/6/[x])", std::nullopt, "x" },
        { "epubcfi(/6/4[]!/4)", 1, std::nullopt },
        { "epubcfi(/6/2!/4)", 0, std::nullopt },
        { "epubcfi(/6/4[chap01ref;s=b]!/4)", 1, "chap01ref;s=b" },
        { "epubcfi(//6//14[x]!)", 6, "x" },
        { "epubcfi(/6/ +8[id])", 3, "id" },
        { "epubcfi(/6/99999999999999999999998)", std::nullopt, std::nullopt }, // does not fit 64 bits
        { "epubcfi(/6/4x]y[z)", 1, "z" },
        { "not a cfi/6/4[x]", std::nullopt, std::nullopt },
        { "epubcfi_unknownlocation", std::nullopt, std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cfiSpineIndex(c.text), c.spineIndex);
        EXPECT_EQ(cfiManifestID(c.text), c.manifestID);
    }
}
