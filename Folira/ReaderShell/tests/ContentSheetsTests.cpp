#include "ActionMenuStateProviding.h"
#include "ContentSheets.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace ContentSheetsTestsDetail {
class MenuState : public ActionMenuStateProviding {
public:
    bool halfSheet { true };
    bool modal { true };
    std::vector<std::string> log;
    bool userDidInteractWithActionMenuItem() const override { return false; }
    void setUserDidInteractWithActionMenuItem(bool) override { }
    bool closed() const override { return true; }
    void setClosed(bool) override { }
    OsPublisher<bool> closedPublisher() const override { return {}; }
    bool isHalfSheetPresentationOpen() const override { return halfSheet; }
    void setIsHalfSheetPresentationOpen(bool value) override
    {
        halfSheet = value;
        log.push_back("half sheet " + std::to_string(value));
    }
    bool isModalPresentationOpen() const override { return modal; }
    void setIsModalPresentationOpen(bool value) override
    {
        modal = value;
        log.push_back("modal " + std::to_string(value));
    }
    OsPublisher<bool> isModalPresentationOpenPublisher() const override { return {}; }
    OsPublisher<ScrubberState> scrubberStatePublisher() const override { return {}; }
};

struct Overlay {
    std::optional<BookReaderOverlay> value;
    std::vector<std::string> log;
    std::shared_ptr<MenuState> menu { std::make_shared<MenuState>() };
    BookReaderOverlayBindings bindings { OsDeclBinding<std::optional<BookReaderOverlay>>([this] { return value; },
                                             [this](std::optional<BookReaderOverlay> overlay) {
                                                 menu->log.push_back("overlay " + descriptionOf(overlay));
                                                 value = overlay;
                                             }),
        menu };
};
using Sheet = BookReaderOverlay::Sheet;
}

using namespace ContentSheetsTestsDetail;

TEST(ContentSheets, DismissingClearsTheMenuFlagThenTheOverlay)
{
    Overlay f;
    f.value = BookReaderOverlay::sheet(Sheet::search());
    EXPECT_EQ(f.bindings.presentedSheetType().value(), Sheet::search());
    EXPECT_FALSE(f.bindings.isReadingSettingsPresented().value());
    // The user swipes the sheet down: the toolkit writes false.
    isNotNil(f.bindings.presentedSheetType()).set(false);
    EXPECT_EQ(f.menu->log, (std::vector<std::string> { "modal 0", "overlay nil" }));

    f.menu->log.clear();
    f.bindings.isReadingSettingsPresented().set(true);
    EXPECT_TRUE(f.bindings.isReadingSettingsPresented().value());
    EXPECT_FALSE(f.bindings.presentedSheetType().value());
    f.bindings.dismissReadingSettings();
    EXPECT_EQ(f.menu->log, (std::vector<std::string> { "overlay readingSettings", "half sheet 0", "overlay nil" }));
}

TEST(ContentSheets, TheBookmarksTabAndMisuse)
{
    Overlay f;
    f.value = BookReaderOverlay::sheet(Sheet::bookmarkNotes(BookmarkNotesContentType::bookmarks));
    auto tab = f.bindings.bookmarkNotesContentTypeBinding();
    tab.set(BookmarkNotesContentType::notes);
    EXPECT_EQ(f.value, BookReaderOverlay::sheet(Sheet::bookmarkNotes(BookmarkNotesContentType::notes)));
    EXPECT_EQ(tab.value(), BookmarkNotesContentType::notes);

    OsLogStore::clear();
    f.value = BookReaderOverlay::sheet(Sheet::toc());
    EXPECT_EQ(tab.value(), BookmarkNotesContentType::bookmarks);
    tab.set(BookmarkNotesContentType::notes);
    EXPECT_EQ(f.value, BookReaderOverlay::sheet(Sheet::toc()));
    EXPECT_EQ(OsLogStore::find("`bookmarkNotesContentTypeBinding` read while overlay is").size(), 1u);
    EXPECT_EQ(OsLogStore::find("`bookmarkNotesContentTypeBinding` set to").size(), 1u);

    f.value.reset();
    isNotNil(f.bindings.presentedSheetType()).set(true);
    EXPECT_FALSE(f.value);
    EXPECT_EQ(OsLogStore::find("`isNotNil` can only be _set_ to `false`").size(), 1u);

    EXPECT_TRUE(ContentSheetModifier::drawsOwnBackground(Sheet::share()));
    EXPECT_FALSE(ContentSheetModifier::drawsOwnBackground(Sheet::toc()));
    EXPECT_EQ(BookReaderOverlay::sheet(Sheet::bookmarkNotes(BookmarkNotesContentType::notes)).description(),
        "sheet(bookmarkNotes(contentType: notes))");
}
