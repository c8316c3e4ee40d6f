#include "OsSecurityScopedAccess.h"
#include "OsUTType.h"

#include <gtest/gtest.h>

TEST(OsUTType, ConformanceFollowsParents)
{
    struct Row {
        char const* type;
        char const* other;
        bool conforms;
    };
    Row const rows[] {
        { "org.idpf.epub-container", "os.zip-archive", true },
        { "org.idpf.epub-container", "os.data", true },
        { "com.adobe.pdf", "os.composite-content", true },
        { "com.adobe.pdf", "os.zip-archive", false },
        { "os.zip-archive", "org.idpf.epub-container", false },
        { "os.folder", "os.data", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " -> " + row.other);
        auto type = OsUTType::typeWithIdentifier(row.type);
        auto other = OsUTType::typeWithIdentifier(row.other);
        ASSERT_TRUE(type && other);
        EXPECT_EQ(type->conformsToType(*other), row.conforms);
    }
    EXPECT_FALSE(OsUTType::typeWithIdentifier("com.example.unknown"));
}

TEST(OsUTType, DeclaredTypesAndExtensions)
{
    EXPECT_EQ(OsUTType::typeWithFilenameExtension("EPUB"), OsUTType::epub());
    EXPECT_EQ(OsUTType::typeWithFilenameExtension("pdf"), OsUTType::pdf());
    EXPECT_FALSE(OsUTType::typeWithFilenameExtension(""));
    OsUTType::declareType("com.example.book-folder", { "os.package" }, { "BookFolder" });
    auto declared = OsUTType::typeWithFilenameExtension("bookfolder");
    ASSERT_TRUE(declared);
    EXPECT_TRUE(declared->conformsToType(OsUTType::package()));
    EXPECT_FALSE(declared->conformsToType(OsUTType::data()));
}

TEST(OsSecurityScopedAccess, StartsAndStopsBalance)
{
    auto url = OsURL::fileURL("/tmp/some book.epub");
    int64_t before = OsSecurityScopedAccessOutstandingCount();
    {
        OsSecurityScopedAccessScope scope(url);
        EXPECT_TRUE(scope.started());
        EXPECT_TRUE(OsURLStartAccessingSecurityScopedResource(url));
        EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), before + 2);
        OsURLStopAccessingSecurityScopedResource(url);
    }
    EXPECT_EQ(OsSecurityScopedAccessOutstandingCount(), before);
    // Not a file: nothing to start, nothing to stop.
    EXPECT_FALSE(OsURLStartAccessingSecurityScopedResource(*OsURL::parse("https://example.com/a.epub")));
    int64_t unbalanced = OsSecurityScopedAccessUnbalancedStopCount();
    OsURLStopAccessingSecurityScopedResource(OsURL::fileURL("/tmp/never started"));
    EXPECT_EQ(OsSecurityScopedAccessUnbalancedStopCount(), unbalanced + 1);
}
