#include "BEBookLayoutMode.h"
#include "BookLayoutModeManaging.h"
#include "BookReaderDataManager.h"
#include "OsCurrentValueSubject.h"

#include <gtest/gtest.h>

namespace BookReaderDataManagerTestsDetail {
class DataManagerLayoutModes : public BookLayoutModeManaging {
public:
    std::shared_ptr<OsCurrentValueSubject<BEBookLayoutMode>> mode { OsCurrentValueSubject<BEBookLayoutMode>::create(BEBookLayoutMode::paged) };
    BEBookLayoutMode layoutMode() const override { return mode->value(); }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return mode->eraseToAnyPublisher().dropFirst(); }
    void updateLayoutMode(BEBookLayoutMode value) override { mode->send(value); }
};
}

TEST(BookReaderDataManager, FollowsTheLayoutModeAndLeavesStateAloneOnUpdates)
{
    using namespace BookReaderDataManagerTestsDetail;
    auto modes = std::make_shared<DataManagerLayoutModes>();
    auto configuration = std::make_shared<BookReaderConfigurationHandler>();
    auto manager = BookReaderDataManager::create(nullptr, nullptr, std::make_shared<BookReaderPurchaseHandler>(), configuration, nullptr,
        nullptr, modes);
    EXPECT_FALSE(manager->state().isContinuousScrollEnabled);
    modes->updateLayoutMode(BEBookLayoutMode::verticalScroll);
    EXPECT_TRUE(manager->state().isContinuousScrollEnabled);
    auto before = manager->state();
    testing::internal::CaptureStdout();
    configuration->handle({ "rotation" });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(manager->state(), before);
    EXPECT_EQ(configuration->delegate(), manager);
}
