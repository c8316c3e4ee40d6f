#include "AnchorPaginationEntity.h"
#include "BookEPUBModelTestSupport.h"
#include "BookmarkPaginationEntity.h"
#include "ChapterPaginationEntity.h"
#include "EdgeInsetsExtensions.h"
#include "HighlightPaginationEntity.h"
#include "HighlightPaginationEntityReference.h"
#include "MediaElementPaginationEntity.h"
#include "OsCodedForm.h"
#include "PagePaginationEntity.h"

#include <gtest/gtest.h>

using BookEPUBModelTestSupport::documentRect;

TEST(ElementEntity, KindsAndConcreteClasses)
{
    struct Case {
        char const* raw;
        std::optional<ElementEntityType> type;
        char const* className;
    } cases[] = {
        { "anchor", ElementEntityType::anchor, "AnchorPaginationEntity" },
        { "bookmark", ElementEntityType::bookmark, "BookmarkPaginationEntity" },
        { "expandable", ElementEntityType::expandable, "ExpandableContentPaginationEntity" },
        { "highlight", ElementEntityType::highlight, "HighlightPaginationEntity" },
        { "media", ElementEntityType::media, "MediaElementPaginationEntity" },
        { "history", ElementEntityType::history, "HistoryPaginationEntity" },
        { "landmark", std::nullopt, "" },
        { "Highlight", std::nullopt, "" },
        { "", std::nullopt, "" },
    };
    OsValue stored = OsValue(OsDictionary { { "uniqueIdentifier", "x" },
        { "rects", OsArray { OsEncodeToValue(documentRect(1, 0, 0, 1, 1)).value() } }, { "pageOffsets", OsArray {} } });
    for (auto const& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(ElementEntityTypeFromRawValue(c.raw), c.type);
        if (!c.type)
            continue;
        EXPECT_EQ(rawValueOf(*c.type), c.raw);
        auto concrete = concreteType(*c.type);
        EXPECT_EQ(concrete.className, c.className);
        OsDecoder decoder(stored);
        auto entity = concrete.decode(decoder);
        ASSERT_TRUE(entity) << entity.error();
        EXPECT_EQ((*entity)->entityType(), *c.type);
        EXPECT_EQ(OsDecodeFromValue<ElementEntityType>(OsValue(c.raw)).value(), *c.type);
    }
    EXPECT_FALSE(OsDecodeFromValue<ElementEntityType>(OsValue("landmark")));
}

TEST(ElementEntity, PageOffsetsAndLandmarks)
{
    auto highlight = HighlightPaginationEntity::create("uuid", { documentRect(1, 0, 0, 5, 5) });
    EXPECT_FALSE(highlight->startingPageOffset());
    highlight->setPageOffsets({ 7, 3, 12 });
    EXPECT_EQ(highlight->startingPageOffset(), 3);
    highlight->addPageOffset(3);
    EXPECT_EQ(highlight->pageOffsets().size(), 3u);
    highlight->removeAllPageOffsets();
    highlight->removeAllPageOffsets();
    EXPECT_TRUE(highlight->pageOffsets().empty());
    EXPECT_EQ(highlight->annotationUUID(), "uuid");

    auto rect = documentRect(2, 10, 20, 30, 40);
    auto anchor = AnchorPaginationEntity::create("note1", rect);
    EXPECT_EQ(anchor->uniqueIdentifier(), "note1");
    EXPECT_EQ(anchor->name(), "note1");
    EXPECT_EQ(anchor->rects().size(), 1u);
    EXPECT_TRUE(anchor->pageOffsets().empty());
    EXPECT_EQ(anchor->rect(), rect);
    EXPECT_EQ(anchor->entityType(), ElementEntityType::anchor);
}

TEST(ElementEntity, CodedFormRoundTripsWithoutTheKind)
{
    auto highlight = HighlightPaginationEntity::create("uuid",
        { documentRect(1, 100, 0, 50, 10), documentRect(1, 0, 20, 600, 10) }, { 4, 2 });
    auto value = OsEncodeToValue(highlight);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(value->dictionaryValue().keys(), (std::vector<std::string> { "uniqueIdentifier", "rects", "pageOffsets" }));

    auto plist = OsEncodeToPropertyList(highlight);
    ASSERT_TRUE(plist);
    auto decoded = OsDecodeFromPropertyList<std::shared_ptr<HighlightPaginationEntity>>(*plist);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ((*decoded)->className(), "HighlightPaginationEntity");
    EXPECT_EQ((*decoded)->uniqueIdentifier(), "uuid");
    EXPECT_EQ((*decoded)->rects(), highlight->rects());
    EXPECT_EQ((*decoded)->pageOffsets(), (std::set<int64_t> { 2, 4 }));

    struct Bad {
        char const* name;
        OsDictionary value;
    } bad[] = {
        { "no pageOffsets", { { "uniqueIdentifier", "x" }, { "rects", (*value)["rects"] } } },
        { "no rects", { { "uniqueIdentifier", "x" }, { "pageOffsets", OsArray {} } } },
        { "empty rects", { { "uniqueIdentifier", "x" }, { "rects", OsArray {} }, { "pageOffsets", OsArray {} } } },
        { "rects of two documents",
            { { "uniqueIdentifier", "x" },
                { "rects", OsArray { OsEncodeToValue(documentRect(1, 0, 0, 1, 1)).value(), OsEncodeToValue(documentRect(2, 0, 0, 1, 1)).value() } },
                { "pageOffsets", OsArray {} } } },
        { "offset not an integer", { { "uniqueIdentifier", "x" }, { "rects", (*value)["rects"] }, { "pageOffsets", OsArray { "1" } } } },
    };
    for (auto const& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(OsDecodeFromValue<std::shared_ptr<HighlightPaginationEntity>>(b.value));
    }
    // Unknown keys are ignored; repeated offsets count once.
    OsDictionary extra = value->dictionaryValue();
    extra.set("pageOffsets", OsArray { 3, 3 });
    extra.set("entityType", "bookmark");
    auto withExtra = OsDecodeFromValue<std::shared_ptr<BookmarkPaginationEntity>>(extra);
    ASSERT_TRUE(withExtra);
    EXPECT_EQ((*withExtra)->pageOffsets(), (std::set<int64_t> { 3 }));
}

TEST(ElementEntity, ReferencesBoundTheirOwnRectangles)
{
    auto highlight = HighlightPaginationEntity::create("uuid", { documentRect(1, 100, 0, 50, 10), documentRect(1, 700, 0, 50, 10) });
    auto onFirst = HighlightPaginationEntityReference::create({ highlight->rects()[0] }, 0, highlight);
    auto onSecond = HighlightPaginationEntityReference::create({ highlight->rects()[1] }, 1, highlight);
    EXPECT_EQ(onFirst->boundingRect(), documentRect(1, 100, 0, 50, 10));
    EXPECT_EQ(onSecond->boundingRect(), documentRect(1, 700, 0, 50, 10));
    EXPECT_EQ(highlight->boundingRect(), documentRect(1, 100, 0, 650, 10));
    EXPECT_EQ(onFirst->entityType(), ElementEntityType::highlight);
    EXPECT_EQ(onFirst->highlightPaginationEntity(), highlight);
    EXPECT_EQ(onFirst->debugDescription(), "    rects: [(100.0, 0.0, 50.0, 10.0)] in highlightPaginationEntity:uuid");
    EXPECT_NE(onFirst->description().find("\n<HighlightPaginationEntityReference>\n    rects = [(100.0, 0.0, 50.0, 10.0)]\n    pageOffset = 0\n    entity = \n<HighlightPaginationEntity>"),
        std::string::npos) << onFirst->description();
    EXPECT_TRUE(highlight->description().ends_with("\n    pageOffsets = []\n    entityType = highlight"));
}

TEST(ElementEntity, EdgeInsetExtensions)
{
    EXPECT_EQ(edgeInsetsWithTopBottom(12, 4), (OsEdgeInsets { 12, 0, 4, 0 }));
    EXPECT_EQ(addingInsets({ 10, 20, 30, 40 }, { 1, 2, 3, 4 }), (OsEdgeInsets { 11, 22, 33, 44 }));
}

TEST(PagePaginationEntity, PhysicalPageNames)
{
    struct Case {
        std::vector<std::string> recorded;
        std::optional<std::string> first, last, latest;
    } cases[] = {
        { {}, std::nullopt, std::nullopt, std::nullopt },
        { { "iv" }, "iv", std::nullopt, "iv" },
        { { "iv", "v", "vi" }, "iv", "vi", "vi" },
    };
    for (auto const& c : cases) {
        auto page = PagePaginationEntity::create(0, documentRect(1, 0, 0, 700, 1000));
        for (auto const& name : c.recorded)
            page->addPhysicalPageName(name);
        EXPECT_EQ(page->firstPhysicalPageName(), c.first);
        EXPECT_EQ(page->lastPhysicalPageName(), c.last);
        EXPECT_EQ(page->latestPhysicalPageName(), c.latest);
    }
}

TEST(PagePaginationEntity, CodedFormLeavesReferencesOut)
{
    auto highlight = HighlightPaginationEntity::create("h", { documentRect(1, 0, 0, 5, 5) });
    auto page = PagePaginationEntity::create(3, documentRect(1, 2100, 0, 700, 1000));
    page->addHighlightReference(HighlightPaginationEntityReference::create(highlight->rects(), 3, highlight));
    auto plain = OsEncodeToValue(page);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->dictionaryValue().keys(), (std::vector<std::string> { "pageOffset", "pageRect" }));

    page->addPhysicalPageName("12");
    page->addPhysicalPageName("13");
    auto named = OsEncodeToValue(page).value();
    EXPECT_EQ(named.dictionaryValue().keys(),
        (std::vector<std::string> { "pageOffset", "pageRect", "firstPhysicalPageName", "lastPhysicalPageName" }));
    auto decoded = OsDecodeFromValue<std::shared_ptr<PagePaginationEntity>>(named).value();
    EXPECT_EQ(decoded->pageOffset(), 3);
    EXPECT_EQ(decoded->pageRect(), page->pageRect());
    EXPECT_EQ(decoded->lastPhysicalPageName(), "13");
    EXPECT_TRUE(decoded->highlightPaginationEntityReferences().empty());

    OsDictionary withoutLast = named.dictionaryValue();
    withoutLast.remove("lastPhysicalPageName");
    EXPECT_FALSE(OsDecodeFromValue<std::shared_ptr<PagePaginationEntity>>(withoutLast).value()->lastPhysicalPageName());
    OsDictionary withoutRect = named.dictionaryValue();
    withoutRect.remove("pageRect");
    EXPECT_FALSE(OsDecodeFromValue<std::shared_ptr<PagePaginationEntity>>(withoutRect));
    OsDictionary numericName = named.dictionaryValue();
    numericName.set("firstPhysicalPageName", 12);
    EXPECT_FALSE(OsDecodeFromValue<std::shared_ptr<PagePaginationEntity>>(numericName));
}

TEST(PagePaginationEntity, ReferenceListsAndDescriptions)
{
    auto highlight = HighlightPaginationEntity::create("h", { documentRect(1, 0, 0, 5, 5) });
    auto bookmark = BookmarkPaginationEntity::create("b", { documentRect(1, 0, 0, 5, 5) });
    auto page = PagePaginationEntity::create(0, documentRect(1, 0, 0, 700, 1000));
    auto reference = HighlightPaginationEntityReference::create(highlight->rects(), 0, highlight);
    page->addHighlightReference(reference);
    page->addHighlightReference(reference);
    page->addBookmarkReference(BookmarkPaginationEntityReference::create(bookmark->rects(), 0, bookmark));
    EXPECT_EQ(page->highlightPaginationEntityReferences().size(), 2u);
    auto text = page->description();
    EXPECT_NE(text.find("\n    highlightPaginationEntityReferences = 2\n    bookmarkEntitiesReferences = 1\n"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n    firstPhysicalPageName = (null)"));
    EXPECT_NE(page->debugDescription().find("<HighlightPaginationEntityReference>"), std::string::npos);
    page->removeAllHighlightReferences();
    EXPECT_TRUE(page->highlightPaginationEntityReferences().empty());
    EXPECT_EQ(page->bookmarkEntityReferences().size(), 1u);
    EXPECT_EQ(page->bookmarkEntityReferences()[0]->bookmarkEntity(), bookmark);
}

TEST(ChapterPaginationEntity, CodedFormAndDescription)
{
    auto chapter = ChapterPaginationEntity::create("epubcfi(/6/4[c])", PageLocation(3, 0), 1, 2);
    auto value = OsEncodeToValue(chapter).value();
    EXPECT_EQ(value.dictionaryValue().keys(),
        (std::vector<std::string> { "name", "firstLocation", "indentationLevel", "absoluteOrder" }));
    auto decoded = OsDecodeFromValue<std::shared_ptr<ChapterPaginationEntity>>(value).value();
    EXPECT_EQ(decoded->name(), "epubcfi(/6/4[c])");
    EXPECT_EQ(decoded->firstLocation(), PageLocation(3, 0));
    EXPECT_EQ(decoded->indentationLevel(), 1);
    EXPECT_EQ(decoded->absoluteOrder(), 2);
    EXPECT_EQ(chapter->description(),
        "<ChapterPaginationEntity>\n    name = epubcfi(/6/4[redacted])\n    firstLocation = <3:0>\n    indentationLevel = 1\n    absoluteOrder = 2");

    OsDictionary missing = value.dictionaryValue();
    missing.remove("absoluteOrder");
    EXPECT_FALSE(OsDecodeFromValue<std::shared_ptr<ChapterPaginationEntity>>(missing));
    OsDictionary extra = value.dictionaryValue();
    extra.set("other", true);
    EXPECT_TRUE(OsDecodeFromValue<std::shared_ptr<ChapterPaginationEntity>>(extra));
    // Only the factory checks for not-found locations.
    OsDictionary notFound = value.dictionaryValue();
    notFound.set("firstLocation", OsDictionary { { "documentOrdinal", 3 }, { "pageOffset", INT64_MAX } });
    EXPECT_EQ(OsDecodeFromValue<std::shared_ptr<ChapterPaginationEntity>>(notFound).value()->firstLocation().pageOffset, INT64_MAX);
}

TEST(ChapterPaginationEntityDeathTest, RefusesNotFoundLocations)
{
    EXPECT_DEATH(ChapterPaginationEntity::create("x", PageLocation(INT64_MAX, 0), 0, 0), "not found");
}
