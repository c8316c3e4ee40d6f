#include "BookEntity.h"
#include "BookReaderLayoutController.h"
#include "InfoBarModule.h"
#include "InfoBarViewModel.h"
#include "OsTestSupport.h"
#include "ReaderShellTestSupport.h"

#include <gtest/gtest.h>

namespace InfoBarModuleTestsDetail {
class TitleRecorder : public InfoBarTitlePresenter {
public:
    std::vector<bool> calls;
    void setInfoBarTitle(bool visible, bool) override { calls.push_back(visible); }
};

struct InfoBarFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<ReaderShellTestHost> host { std::make_shared<ReaderShellTestHost>() };
    std::shared_ptr<ReaderShellTestLayoutMode> mode { std::make_shared<ReaderShellTestLayoutMode>() };
    std::shared_ptr<BookReaderLayoutController> layout;
    std::shared_ptr<InfoBarPresenter> presenter;
    std::shared_ptr<TitleRecorder> titles { std::make_shared<TitleRecorder>() };

    InfoBarFixture()
    {
        host->frameSubject->send({ 0, 0, 768, 1024 });
        layout = BookReaderLayoutController::create(*BookEntity::create({}), host, mode, std::make_shared<ReaderShellTestLightLevel>(), nullptr);
        presenter = InfoBarModuleFactory::makeInfoBarModule(layout);
        presenter->setInfoBarTitlePresenter(titles);
    }
    // Lets the queue and the main queue deliver.
    void settle()
    {
        presenter->messageQueue()->waitUntilIdle();
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
    }
    std::optional<InfoBar::Content> shown() const { return presenter->viewModel()->message.value(); }
};
}

TEST(InfoBarModule, MirrorsTheQueueAndTellsTheContentAboutTitles)
{
    using namespace InfoBarModuleTestsDetail;
    InfoBarFixture f;
    auto title = InfoBar::Content::titleText("Harbour Lights", false, true, false);
    f.presenter->showPersistentMessage(title);
    f.settle();
    EXPECT_EQ(f.shown(), title);
    EXPECT_TRUE(f.presenter->lastChangeAnimated());
    EXPECT_EQ(f.titles->calls, std::vector<bool> { true });

    // The engine's notice: a plain text that may wrap, for the default three seconds.
    f.presenter->showTimedText("Swipe down to close", std::nullopt, true);
    f.settle();
    ASSERT_TRUE(f.shown());
    EXPECT_EQ(*f.shown(), InfoBar::Content::plainText("Swipe down to close", true, true, std::nullopt, false));
    EXPECT_TRUE(f.shown()->allowMultiline());
    EXPECT_EQ(f.titles->calls, (std::vector<bool> { true, false }));
    f.clock.advance(2.9);
    f.settle();
    EXPECT_FALSE(std::holds_alternative<InfoBar::Content::TitleText>(f.shown()->value));
    f.clock.advance(0.2);
    f.settle();
    EXPECT_EQ(f.shown(), title);
    EXPECT_EQ(f.titles->calls, (std::vector<bool> { true, false, true }));

    // A title replaced by a title makes no call; clearing after a title hides it.
    f.presenter->showPersistentMessage(InfoBar::Content::titleText("Chapter 2", false, true, false));
    f.settle();
    EXPECT_EQ(f.titles->calls.size(), 3u);
    f.mode->subject->send(BEBookLayoutMode::verticalScroll);
    f.presenter->removePersistentMessage();
    f.settle();
    EXPECT_FALSE(f.shown());
    EXPECT_FALSE(f.presenter->lastChangeAnimated());
    EXPECT_EQ(f.titles->calls.back(), false);

    f.presenter->setInfoBarTitleDisabled(true);
    EXPECT_FALSE(f.presenter->viewModel()->titleIsRenderedExternally.value());
    f.presenter->setInfoBarTitleDisabled(false);
    EXPECT_TRUE(f.presenter->viewModel()->titleIsRenderedExternally.value());
}

TEST(InfoBarModule, APresenterShowsWhatTheQueueAlreadyShows)
{
    auto queue = InfoBar::MessageQueue::create();
    queue->setPersistentMessage(InfoBar::Content::info("Locked", std::nullopt, false, false));
    queue->waitUntilIdle();
    auto presenter = InfoBarPresenter::create(std::make_shared<InfoBarRouter>(), nullptr, queue);
    EXPECT_EVENTUALLY(presenter->viewModel()->message.value().has_value());
    EXPECT_FALSE(presenter->lastChangeAnimated());
}
