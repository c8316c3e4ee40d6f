#include "RDWelcomeNotificationWarmingItem.h"
#include "RDWelcomeScreenManager.h"

#include "GZAppGroup.h"

#include "OsApplication.h"
#include "OsUserDefaults.h"
#include "OsViewController.h"

#include <gtest/gtest.h>

namespace RDWelcomeScreenManagerTestsDetail {
class ScriptedItem : public OsObject, public MWUIWelcomeScreenItem {
public:
    ScriptedItem(std::string name, bool shows, std::vector<std::string>* log) : m_name(std::move(name)), m_shows(shows), m_log(log) { }
    bool welcomeScreenShouldShow() override { return m_shows; }
    bool welcomeScreenShouldDisplayNavigationBar() override { return true; }
    std::shared_ptr<OsViewController> welcomeScreenViewControllerWithCompletion(Completion completion) override
    {
        m_log->push_back("screen " + m_name);
        finish = completion;
        return OsViewController::create();
    }
    void welcomeScreenViewControllerDidDismiss() override { m_log->push_back("dismissed " + m_name); }
    Completion finish;

private:
    std::string m_name;
    bool m_shows;
    std::vector<std::string>* m_log;
};
}

TEST(RDWelcomeScreenManager, Sequences)
{
    using namespace RDWelcomeScreenManagerTestsDetail;
    struct Row {
        char const* name;
        std::vector<bool> shows;
        bool launchedToTest;
        std::vector<std::optional<std::string>> tabs; // what each shown item's completion passes
        std::vector<std::string> expectedLog;
        std::optional<std::string> expectedTab;
    };
    std::vector<Row> const rows {
        { "nothing to show", { false, false }, false, {}, {}, std::nullopt },
        { "launched by the test harness", { true, true }, true, {}, {}, std::nullopt },
        { "only the second shows", { false, true }, false, { std::nullopt }, { "screen 1", "dismissed 1" }, std::nullopt },
        { "both show, the first picks a tab", { true, true }, false, { std::string("reading-now"), std::nullopt },
            { "screen 0", "screen 1", "dismissed 0", "dismissed 1" }, std::string("reading-now") },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsApplication::sharedApplication()->setLaunchedToTestForTesting(row.launchedToTest);
        std::vector<std::string> log;
        std::vector<std::shared_ptr<ScriptedItem>> items;
        std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> asItems;
        for (size_t i = 0; i < row.shows.size(); ++i) {
            items.push_back(std::make_shared<ScriptedItem>(std::to_string(i), row.shows[i], &log));
            asItems.push_back(items.back());
        }
        auto manager = RDWelcomeScreenManager::create(asItems, false);
        int completions = 0;
        std::optional<std::string> tab;
        manager->runWithCompletion([&](std::optional<std::string> chosen) {
            ++completions;
            tab = chosen;
        });
        // Each shown item finishes in turn, as its screen would.
        size_t next = 0;
        for (auto const& passed : row.tabs) {
            while (next < items.size() && !items[next]->finish)
                ++next;
            ASSERT_LT(next, items.size());
            EXPECT_EQ(completions, 0) << "the sequence waits for the shown screen";
            auto finish = items[next]->finish;
            items[next]->finish = nullptr;
            finish(passed);
        }
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(tab, row.expectedTab);
        EXPECT_EQ(log, row.expectedLog);
    }
    OsApplication::sharedApplication()->setLaunchedToTestForTesting(false);
}

TEST(RDWelcomeNotificationWarmingItem, NothingToShowOnThisPlatform)
{
    struct Row { bool disabled; bool enabled; };
    for (auto const& row : { Row { false, true }, Row { true, false } }) {
        SCOPED_TRACE(row.disabled);
        GZAppGroup::folira()->userDefaults()->setBool(row.disabled, RDDisableNotificationWarmingSheetKey);
        auto item = RDWelcomeNotificationWarmingItem::create();
        EXPECT_EQ(item->isEnabled(), row.enabled);
        EXPECT_FALSE(item->welcomeScreenShouldShow());
        EXPECT_EQ(item->welcomeScreenViewControllerWithCompletion(nullptr), nullptr);
    }
}
