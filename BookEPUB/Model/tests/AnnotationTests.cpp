#include "AnnotationChange.h"
#include "AnnotationEntity.h"
#include "AnnotationStyle.h"
#include "BookAnnotationEntity.h"
#include "BookmarkAnnotationDetailEntity.h"
#include "ColorExtensions.h"
#include "DocumentAnnotationDetailsEntity.h"
#include "DocumentAnnotationsEntity.h"
#include "HighlightAnnotationDetailEntity.h"
#include "HighlightAnnotationEntity.h"

#include <gtest/gtest.h>

namespace AnnotationTestsDetail {

std::shared_ptr<HighlightAnnotationEntity> highlight(std::string id, int64_t ordinal, bool note = false,
    OsDate date = OsDate { 0 }, AnnotationStyle style = AnnotationStyle::yellow)
{
    return HighlightAnnotationEntity::create(std::move(id), ordinal, "epubcfi(/6/4[x])", date, style, note);
}

std::shared_ptr<AnnotationEntity> bookmark(std::string id, int64_t ordinal, OsDate date = OsDate { 0 })
{
    return AnnotationEntity::create(std::move(id), ordinal, "epubcfi(/6/4)", date);
}

} // namespace AnnotationTestsDetail

TEST(AnnotationStyle, RawValuesColoursAndDescriptions)
{
    struct Case {
        AnnotationStyle style;
        char const* raw;
        OsColor color;
    } cases[] = {
        { AnnotationStyle::green, "green", OsColor::colorWithRGBA(0, 1, 0) },
        { AnnotationStyle::blue, "blue", OsColor::colorWithRGBA(0, 0, 1) },
        { AnnotationStyle::yellow, "yellow", OsColor::colorWithRGBA(1, 1, 0) },
        { AnnotationStyle::pink, "pink", OsColor::colorWithRGBA(1, 80.0 / 255.0, 1, 1) },
        { AnnotationStyle::purple, "purple", OsColor::colorWithRGBA(0.5, 0, 0.5) },
        { AnnotationStyle::underline, "underline", OsColor::blackColor() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(rawValueOf(c.style), c.raw);
        EXPECT_EQ(AnnotationStyleFromRawValue(c.raw), c.style);
        EXPECT_EQ(colorOf(c.style), c.color);
        EXPECT_EQ(accessibilityDescriptionOf(c.style), c.raw);
        EXPECT_EQ(std::hash<AnnotationStyle> {}(c.style), std::hash<std::string_view> {}(c.raw));
    }
    for (auto bad : { "Underline", "underline ", "", "red" })
        EXPECT_FALSE(AnnotationStyleFromRawValue(bad)) << bad;
}

TEST(AnnotationStyle, ColourFromPackedRGBA)
{
    struct Case {
        int64_t packed;
        OsColor color;
    } cases[] = {
        { 0xFF0000FF, OsColor::colorWithRGBA(1, 0, 0, 1) },
        { 0, OsColor::colorWithRGBA(0, 0, 0, 0) },
        { 0x1FF0000FFll, OsColor::colorWithRGBA(1, 0, 0, 1) },
        { 0x336699CC, OsColor::colorWithRGBA(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 0xCC / 255.0) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(colorWithRGBAHex(c.packed), c.color) << c.packed;
}

TEST(AnnotationEntity, UpdatesInPlaceAndEmitsBeforeStoring)
{
    auto receiver = AnnotationTestsDetail::highlight("h", 1, false, OsDate { 10 }, AnnotationStyle::yellow);
    std::vector<std::pair<AnnotationStyle, AnnotationStyle>> styleEvents; // (argument, value read inside)
    std::vector<bool> noteEvents;
    auto styleSink = receiver->stylePublisher().sink([&](AnnotationStyle style) { styleEvents.push_back({ style, receiver->style() }); });
    auto noteSink = receiver->hasNoteTextPublisher().sink([&](bool note) { noteEvents.push_back(note); });
    ASSERT_EQ(styleEvents.size(), 1u); // the current value first

    auto newer = HighlightAnnotationEntity::create("other", 9, "epubcfi(/6/8)", OsDate { 99 }, AnnotationStyle::pink, true);
    receiver->updateFromHighlightAnnotationEntity(*newer);
    EXPECT_EQ(receiver->location(), "epubcfi(/6/8)");
    EXPECT_EQ(receiver->modificationDate(), OsDate { 10 });
    EXPECT_EQ(receiver->uniqueID(), "h");
    ASSERT_EQ(styleEvents.size(), 2u);
    EXPECT_EQ(styleEvents[1], std::make_pair(AnnotationStyle::pink, AnnotationStyle::yellow));

    // Identical values still emit once each.
    receiver->updateFromHighlightAnnotationEntity(*newer);
    EXPECT_EQ(styleEvents.size(), 3u);
    EXPECT_EQ(noteEvents, (std::vector<bool> { false, true, true }));

    auto plain = AnnotationTestsDetail::bookmark("b", 1, OsDate { 10 });
    plain->updateFromAnnotationEntity(*AnnotationTestsDetail::bookmark("c", 2, OsDate { 50 }));
    EXPECT_EQ(plain->modificationDate(), OsDate { 10 });
    EXPECT_EQ(plain->location(), "epubcfi(/6/4)");
}

TEST(AnnotationEntity, DetailEntitiesAndDebugDescriptions)
{
    struct Case {
        char const* note;
        bool hasNote;
    } cases[] = { { "", false }, { " ", true }, { "text", true } };
    for (auto const& c : cases) {
        auto detail = HighlightAnnotationDetailEntity::create("d", 1, "l", AnnotationStyle::blue, OsDate { 1 }, OsDate { 2 },
            "selected", "representative", c.note);
        EXPECT_EQ(detail->hasNoteText(), c.hasNote) << "'" << c.note << "'";
    }
    auto detail = HighlightAnnotationDetailEntity::create("d", 1, "l", AnnotationStyle::blue, OsDate { 1 }, OsDate { 2 },
        "selected", "representative", "");
    detail->setNoteText("later");
    EXPECT_FALSE(detail->hasNoteText());
    EXPECT_EQ(detail->creationDate(), OsDate { 1 });

    auto bookmarkDetail = BookmarkAnnotationDetailEntity::create("b", 3, "l", AnnotationStyle::pink, OsDate { 5 }, OsDate { 6 });
    EXPECT_EQ(bookmarkDetail->creationDate(), OsDate { 5 });
    EXPECT_EQ(bookmarkDetail->modificationDate(), OsDate { 6 });

    auto bookmarkText = AnnotationTestsDetail::bookmark("epubcfi(/2[u])", 12)->debugDescription();
    EXPECT_EQ(bookmarkText.rfind("-------------\n    uniqueID: epubcfi(/2[redacted])\n    location: epubcfi(/6/4)\n    modDate: ", 0), 0u)
        << bookmarkText;
    EXPECT_TRUE(bookmarkText.ends_with("\n    ordinal: 12"));
    auto highlightText = AnnotationTestsDetail::highlight("h", 12, true)->debugDescription();
    EXPECT_TRUE(highlightText.ends_with("\n    ordinal: 12    style: yellow\n    hasNoteText:true\n")) << highlightText;
    EXPECT_EQ(highlightText.find("[x]"), std::string::npos);
}

TEST(AnnotationCollections, TotalsLookUpsAndDates)
{
    using namespace AnnotationTestsDetail;
    auto book = BookAnnotationEntity::create("asset");
    EXPECT_EQ(book->totalBookmarks() + book->totalHighlights() + book->totalNotes(), 0);
    EXPECT_FALSE(book->documentAnnotationsEntityContaining("anything"));

    auto first = DocumentAnnotationsEntity::create(1);
    auto second = DocumentAnnotationsEntity::create(2);
    EXPECT_EQ(first->latestModifiedAnnotationDate(), OsDate::distantPast());
    first->setHighlights({ { "h1", highlight("h1", 1, true, OsDate { 5 }) }, { "h2", highlight("h2", 1) } });
    second->setHighlights({ { "h3", highlight("h3", 2) }, { "h4", highlight("h4", 2, true, OsDate { 0 }, AnnotationStyle::underline) },
        { "h5", highlight("h5", 2) } });
    second->setBookmarks({ { "b1", bookmark("b1", 2, OsDate { 5 }) } });
    book->setDocumentAnnotations({ { 1, first }, { 2, second } });

    EXPECT_EQ(book->totalBookmarks(), 1);
    EXPECT_EQ(book->totalHighlights(), 5);
    EXPECT_EQ(book->totalNotes(), 2);
    EXPECT_EQ(book->documentAnnotationsEntityContaining("b1"), second);
    EXPECT_EQ(book->documentAnnotationsEntityContaining("h2"), first);
    EXPECT_EQ(book->documentAnnotationsEntityFor(2), second);
    EXPECT_FALSE(book->documentAnnotationsEntityFor(3));
    EXPECT_EQ(first->latestModifiedAnnotationDate(), OsDate { 5 });
    EXPECT_EQ(second->latestModifiedAnnotationDate(), OsDate { 5 });
    EXPECT_EQ(second->bookmarkFor("b1")->uniqueID(), "b1");
    EXPECT_FALSE(second->highlightFor("b1"));

    auto details = DocumentAnnotationDetailsEntity::create(2);
    details->setBookmarkDetails({ { "b1", BookmarkAnnotationDetailEntity::create("b1", 2, "l", AnnotationStyle::green, OsDate {}, OsDate {}) } });
    EXPECT_TRUE(details->bookmarkDetailFor("b1"));
    EXPECT_FALSE(details->highlightDetailFor("b1"));
}

TEST(AnnotationCollections, InPlaceChangesEmitTheWholeMapOnce)
{
    using namespace AnnotationTestsDetail;
    auto document = DocumentAnnotationsEntity::create(4);
    std::vector<size_t> sizes;
    auto sink = document->highlightsPublisher().sink([&](DocumentAnnotationsEntity::Highlights const& map) { sizes.push_back(map.size()); });
    auto stored = highlight("h1", 4);
    document->modifyHighlights([&](auto& map) { map["h1"] = stored; });
    EXPECT_EQ(sizes, (std::vector<size_t> { 0, 1 }));
    stored->updateFromHighlightAnnotationEntity(*highlight("h1", 4, true));
    EXPECT_EQ(sizes.size(), 2u); // changing an object does not emit on the collection
    document->modifyHighlights([&](auto& map) { map.erase("h1"); });
    EXPECT_EQ(sizes, (std::vector<size_t> { 0, 1, 0 }));
}

TEST(AnnotationCollections, DebugDescriptionsAndChanges)
{
    using namespace AnnotationTestsDetail;
    auto empty = DocumentAnnotationsEntity::create(4);
    EXPECT_EQ(empty->debugDescription(), "DocumentAnnotationsEntity ordinal: 4\n  No Bookmarks.\n  No Highlights.\n");
    auto book = BookAnnotationEntity::create("epubcfi(/6/4[asset])");
    book->setDocumentAnnotations({ { 4, empty } });
    EXPECT_EQ(book->debugDescription(), "Book Annotations for assetID: epubcfi(/6/4[asset])\n" + empty->debugDescription());

    auto withBookmark = DocumentAnnotationsEntity::create(5);
    withBookmark->setBookmarks({ { "b", bookmark("b", 5) } });
    auto text = withBookmark->debugDescription();
    EXPECT_NE(text.find("  Bookmarks:\n-------------\n    uniqueID: b"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n    ordinal: 5\n  No Highlights.\n")) << text;

    EXPECT_EQ(AnnotationChange<HighlightAnnotationEntity>::insert(highlight("h", 7)).documentOrdinal(), 7);
    EXPECT_EQ(AnnotationChange<HighlightAnnotationEntity>::updates(2).documentOrdinal(), 2);
    EXPECT_EQ(AnnotationChange<AnnotationEntity>::update("b", 3).documentOrdinal(), 3);
    EXPECT_EQ(AnnotationChange<AnnotationEntity>::remove("b", 8).documentOrdinal(), 8);
}
