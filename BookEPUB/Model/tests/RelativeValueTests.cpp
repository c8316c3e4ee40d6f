#include "BookEPUBModelTestSupport.h"
#include "OsCodedForm.h"
#include "RelativeValue.h"

#include <gtest/gtest.h>

using BookEPUBModelTestSupport::documentRect;

TEST(RelativeValue, UnionOfASequenceNeedsOneDocument)
{
    struct Case {
        char const* name;
        std::vector<DocumentRelativeRect> rects;
        std::optional<DocumentRelativeRect> expected;
    } cases[] = {
        { "empty", {}, std::nullopt },
        { "one", { documentRect(1, 1, 2, 3, 4) }, documentRect(1, 1, 2, 3, 4) },
        { "same document", { documentRect(1, 0, 0, 10, 10), documentRect(1, 20, 5, 10, 10) }, documentRect(1, 0, 0, 30, 15) },
        { "foreign second", { documentRect(1, 0, 0, 10, 10), documentRect(2, 0, 0, 1, 1), documentRect(1, 5, 5, 1, 1) }, std::nullopt },
        { "foreign last", { documentRect(1, 0, 0, 10, 10), documentRect(1, 5, 5, 1, 1), documentRect(2, 0, 0, 1, 1) }, std::nullopt },
        { "null rect is the identity", { documentRect(1, 0, 0, 10, 10), { DocumentEntityID(1), OsRectNull } }, documentRect(1, 0, 0, 10, 10) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentRelativeRect::unionOf(c.rects), c.expected);
    }
}

TEST(RelativeValue, OperationsNeverMixDocuments)
{
    auto a = documentRect(1, 0, 0, 10, 10);
    auto overlapping = documentRect(1, 5, 5, 10, 10);
    auto disjoint = documentRect(1, 20, 20, 1, 1);
    auto foreign = documentRect(2, 5, 5, 10, 10);

    EXPECT_EQ(a.intersection(overlapping), documentRect(1, 5, 5, 5, 5));
    EXPECT_FALSE(a.intersection(disjoint));
    EXPECT_FALSE(a.intersection(foreign));
    EXPECT_TRUE(a.intersects(overlapping));
    EXPECT_FALSE(a.intersects(foreign));
    EXPECT_EQ(a.unionWith(disjoint), documentRect(1, 0, 0, 21, 21));
    EXPECT_FALSE(a.unionWith(foreign));

    EXPECT_TRUE(a.contains(DocumentRelativePoint { DocumentEntityID(1), { 0, 0 } }));
    EXPECT_FALSE(a.contains(DocumentRelativePoint { DocumentEntityID(1), { 10, 5 } }));
    EXPECT_FALSE(a.contains(DocumentRelativePoint { DocumentEntityID(2), { 5, 5 } }));
    EXPECT_NE(a, (DocumentRelativeRect { DocumentEntityID(2), a.value }));
    EXPECT_EQ(a.origin(), (DocumentRelativePoint { DocumentEntityID(1), { 0, 0 } }));
}

TEST(RelativeValue, CornersKeepTheBase)
{
    auto r = documentRect(2, 10, 20, 30, 40);
    EXPECT_EQ(r.originCorner(), (DocumentRelativePoint { DocumentEntityID(2), { 10, 20 } }));
    EXPECT_EQ(r.farCorner(), (DocumentRelativePoint { DocumentEntityID(2), { 40, 60 } }));
    EXPECT_EQ(documentRect(2, 10, 20, -30, -40).farCorner(), (DocumentRelativePoint { DocumentEntityID(2), { -20, -20 } }));
}

TEST(RelativeValue, CodedFormAndTextForms)
{
    auto r = documentRect(2, 10, 20.5, 30, 40);
    auto value = OsEncodeToValue(r);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->dictionaryValue().keys(), (std::vector<std::string> { "base", "value" }));
    EXPECT_EQ((*value)["base"], OsValue(OsDictionary { { "value", 2 } }));
    EXPECT_EQ((*value)["value"], OsValue(OsArray { OsArray { 10.0, 20.5 }, OsArray { 30.0, 40.0 } }));

    auto json = OsEncodeToJSON(r);
    ASSERT_TRUE(json);
    EXPECT_EQ(OsDecodeFromJSON<DocumentRelativeRect>(*json).value(), r);

    OsDictionary withoutValue { { "base", OsDictionary { { "value", 2 } } } };
    auto decoded = OsDecodeFromValue<DocumentRelativeRect>(withoutValue);
    ASSERT_FALSE(decoded);
    EXPECT_NE(decoded.error().description().find("value"), std::string::npos);

    EXPECT_EQ(r.description(), "RelativeValue(base: DocumentEntityID(2), value: (10.0, 20.5, 30.0, 40.0))");
    EXPECT_EQ(r.debugDescription(), "RelativeValue(\n    base: DocumentEntityID(2),\n    value: (10.0, 20.5, 30.0, 40.0)\n)");
    EXPECT_EQ(std::hash<DocumentRelativeRect> {}(r), std::hash<DocumentRelativeRect> {}(documentRect(2, 10, 20.5, 30, 40)));
}
