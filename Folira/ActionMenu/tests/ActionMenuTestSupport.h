#pragma once

#include "ActionMenuDataSource.h"
#include "ActionMenuHandler.h"
#include "BookEntity.h"
#include "BookProviding.h"
#include "InfoBarModule.h"
#include "OsOperationQueue.h"
#include "OsViewController.h"

#include <cmath>
#include <string>
#include <vector>

// A book of `pageCount` pages whose progress maps linearly onto its pages.
class FakeActionMenuDataSource : public ActionMenuDataSource {
public:
    int64_t pages { 201 };
    bool spread { false };
    bool rightToLeft { false };
    std::optional<std::string> pagesLeft;
    std::vector<int64_t> snapshotRequests;
    bool answerSnapshots { true };
    std::vector<std::function<void(std::optional<OsImage>)>> pendingSnapshots;

    double bookHorizontalMargins() const override { return 0; }
    bool isVerticalContentProgression() const override { return false; }
    bool isRightToLeft() const override { return rightToLeft; }
    bool isSpread() const override { return spread; }
    double gutterWidth() const override { return 20; }
    double contentInsetTop() const override { return 0; }
    OsEdgeInsets safeAreaInsets() const override { return {}; }
    OsSize contentSize() const override { return { 400, 600 }; }
    std::optional<std::string> pagesRemainingInChapterStringAfterPage(int64_t) const override { return pagesLeft; }
    int64_t cacheImageSnappedScrubberPageNumber(int64_t page) const override { return page; }
    double cacheImageSnappedScrubberProgress(double progress) const override { return progress; }
    void snapshotImageForPage(int64_t page, std::function<void(std::shared_ptr<OsOperation>)> onOperationCreation,
        std::function<void(std::optional<OsImage>)> completion) override
    {
        snapshotRequests.push_back(page);
        if (answerSnapshots)
            completion(std::nullopt);
        else
            pendingSnapshots.push_back(std::move(completion));
    }
    std::shared_ptr<OsView> snapshotView() const override { return nullptr; }
    std::optional<std::string> chapterNameForPage(int64_t) const override { return std::nullopt; }
    std::optional<OsColor> annotationColorForPage(int64_t) const override { return std::nullopt; }
    int64_t pageNumberForProgress(double progress) const override { return 1 + int64_t(progress * double(pages - 1)); }
    std::shared_ptr<OsViewController> viewControllerForPage(int64_t) const override { return nullptr; }
};

class RecordingActionHandler : public ActionMenuHandler {
public:
    std::vector<std::string> calls;
    void showLibrary() override { calls.push_back("showLibrary"); }
    void showSearchFocussingSearchField(bool focus) override { calls.push_back(focus ? "search focus" : "search"); }
    void showTableOfContents() override { calls.push_back("contents"); }
    void showBookmarks() override { calls.push_back("bookmarks"); }
    void showSettings() override { calls.push_back("settings"); }
    void shareBook() override { calls.push_back("share"); }
    void toggleBookmarkAndDismissActionMenu() override { calls.push_back("bookmark"); }
    void updateSampleHeaderHeight(OsFloat height) override { calls.push_back("header " + std::to_string(int(height))); }
    bool rdaxCanChapterScrubGoingForward(bool) override { return true; }
};

class RecordingScrubHandler : public ScrubHandler {
public:
    std::vector<std::string> calls;
    void chapterScrubTo(double progress, bool refresh) override
    {
        calls.push_back("chapter " + std::to_string(int(std::lround(progress * 1000))) + (refresh ? " refresh" : ""));
    }
    void chapterScrubToPageNumber(int64_t page, bool refresh) override { calls.push_back("chapterPage " + std::to_string(page) + (refresh ? " refresh" : "")); }
    void pageScrubTo(int64_t page) override { calls.push_back("page " + std::to_string(page)); }
};

class RecordingMessenger : public InfoBarMessaging {
public:
    std::vector<InfoBar::Content> timed;
    std::vector<InfoBar::Content> persistent;
    int removals { 0 };
    void showTimedMessage(InfoBar::Content content, std::optional<double>) override { timed.push_back(std::move(content)); }
    void showPersistentMessage(InfoBar::Content content) override { persistent.push_back(std::move(content)); }
    void removePersistentMessage() override { ++removals; }
};

class FixedBook : public BookProviding {
public:
    std::shared_ptr<BookEntity> entity;
    explicit FixedBook(std::string title)
    {
        BookEntity::Properties properties;
        properties.assetID = "scrub-book";
        properties.title = std::move(title);
        entity = BookEntity::create(properties);
    }
    std::shared_ptr<BookEntity> bookEntity() const override { return entity; }
};
