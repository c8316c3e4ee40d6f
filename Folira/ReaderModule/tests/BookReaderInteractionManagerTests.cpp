#include "BookReaderInteractionManager.h"
#include "HXIntaroThemeIDProvider.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsView.h"

#include <gtest/gtest.h>

namespace BookReaderInteractionManagerTestsDetail {
class IntentReader : public OsResponder {
public:
    static std::shared_ptr<IntentReader> create()
    {
        auto reader = std::make_shared<IntentReader>();
        for (auto action : { "folira_pageForward:", "folira_enableContinuousScroll:", "folira_toggleTheme:" }) {
            std::string name = action;
            reader->registerAction(name, [weak = std::weak_ptr<IntentReader>(reader), name](std::shared_ptr<OsObject> const& sender) {
                auto self = weak.lock();
                auto theme = std::dynamic_pointer_cast<HXIntaroThemeIDProvider>(sender);
                self->log.push_back(name + (theme ? " " + theme->intaroThemeID().value_or("-") : ""));
            });
        }
        return reader;
    }
    std::vector<std::string> log;
};

std::shared_ptr<BookReaderIntentInteraction> interactionFor(BookReaderInteractionManager const& manager, std::string const& type)
{
    for (auto const& interaction : manager.interactions()) {
        if (interaction->intentType() == type)
            return interaction;
    }
    return nullptr;
}
}

using namespace BookReaderInteractionManagerTestsDetail;

TEST(BookReaderInteractionManager, IntentsBecomeResponderActions)
{
    auto reader = IntentReader::create();
    auto manager = BookReaderInteractionManager::create(reader, nullptr, { BookAppEntity { "BOOK", "Title", std::nullopt }, true });
    ASSERT_EQ(manager->interactions().size(), 3u);
    interactionFor(*manager, "BookReaderNavigatePagesIntent")
        ->perform(std::make_shared<BookReaderNavigatePagesIntent>(BookReaderNavigatePagesIntent::Direction::next));
    interactionFor(*manager, "BookReaderChangePageNavigationIntent")
        ->perform(std::make_shared<BookReaderChangePageNavigationIntent>(BookReaderChangePageNavigationIntent::Operation::enable));
    interactionFor(*manager, "BookReaderChangeThemeIntent")
        ->perform(std::make_shared<BookReaderChangeThemeIntent>(BookReaderChangeThemeIntent::Operation::toggle, "theme4"));
    EXPECT_EQ(reader->log, (std::vector<std::string> { "folira_pageForward:", "folira_enableContinuousScroll:", "folira_toggleTheme: theme4" }));

    // Nobody answers the backward page: logged, and the intent still finishes.
    OsLogStore::clear();
    interactionFor(*manager, "BookReaderNavigatePagesIntent")
        ->perform(std::make_shared<BookReaderNavigatePagesIntent>(BookReaderNavigatePagesIntent::Direction::previous));
    EXPECT_EQ(OsLogStore::find("Unable to find target for action").size(), 1u);
    manager->sendAction(std::nullopt, reader, nullptr);
    EXPECT_EQ(OsLogStore::find("Missing action").size(), 1u);
}

TEST(BookReaderInteractionManager, FollowsItsViewAndState)
{
    auto view = OsView::create();
    auto manager = BookReaderInteractionManager::create({}, nullptr, {});
    EXPECT_EQ(manager->interactions().size(), 2u);
    manager->setView(view);
    EXPECT_EQ(view->interactions().size(), 2u);
    OsLogStore::clear();
    manager->setView(view);
    EXPECT_TRUE(OsLogStore::find("interactions").empty()) << "the same view changes nothing";

    manager->setState({ std::nullopt, true });
    EXPECT_EQ(OsLogStore::find("Removing 2 Link interactions").size(), 1u);
    EXPECT_EQ(view->interactions().size(), 3u);
    auto before = manager->interactions();
    manager->setState({ std::nullopt, true });
    EXPECT_EQ(manager->interactions(), before) << "an equal state does not rebuild";

    auto other = OsView::create();
    manager->setView(other);
    EXPECT_TRUE(view->interactions().empty());
    EXPECT_EQ(other->interactions().size(), 3u);

    // Released after its view: nothing to remove, nothing fails.
    other.reset();
    manager.reset();
    OsTestRunMainLoopUntil([] { return false; }, 0.02);
}
