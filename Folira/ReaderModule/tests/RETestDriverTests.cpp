#include "BookLayoutModeManaging.h"
#include "EndOfBookExperienceController.h"
#include "OsClassRegistry.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "RETestDriver.h"

#include "../../ReaderShell/tests/ReaderShellTestPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace RETestDriverTestsDetail {
class LayoutModes : public BookLayoutModeManaging {
public:
    BEBookLayoutMode mode { BEBookLayoutMode::paged };
    BEBookLayoutMode layoutMode() const override { return mode; }
    OsPublisher<BEBookLayoutMode> layoutModePublisher() const override { return {}; }
    void updateLayoutMode(BEBookLayoutMode value) override { mode = value; }
};

class Container : public ReaderShellTestPresenter, public RETestDriverTarget {
public:
    static std::shared_ptr<Container> create() { return std::shared_ptr<Container>(new Container); }
    std::shared_ptr<LayoutModes> modes { std::make_shared<LayoutModes>() };
    std::vector<std::string> log;
    std::shared_ptr<BookLayoutModeManaging> testDriverLayoutModeManager() const override { return modes; }
    void testDriverMove(LocationMovement const& movement) override { log.push_back(movement.description()); }
    void testDriverMoveToPageNumber(int64_t page) override { log.push_back("page " + std::to_string(page)); }
    bool performScrollTest(std::string const&, int64_t, double) override { return isScroll(modes->mode); }
    bool simulateManualPageTurn(bool, double) override { return true; }
};
}

using namespace RETestDriverTestsDetail;

TEST(RETestDriver, DrivesOnlyReaderContainers)
{
    auto container = Container::create();
    auto other = OsViewController::create();
    EXPECT_TRUE(RETestDriver::isValidWithViewController(container));
    EXPECT_FALSE(RETestDriver::isValidWithViewController(other));
    EXPECT_FALSE(RETestDriver::getBookControllerLayoutWithViewController(other));
    EXPECT_EQ(RETestDriver::getBookControllerLayoutWithViewController(container), std::optional<std::string>("paged"));
    RETestDriver::setBookControllerLayout("Paged", container);
    EXPECT_EQ(container->modes->mode, BEBookLayoutMode::reserved);
    RETestDriver::setBookControllerLayout("verticalScroll", container);
    EXPECT_EQ(RETestDriver::getBookControllerLayoutWithViewController(container), std::optional<std::string>("verticalScroll"));
    EXPECT_TRUE(RETestDriver::performScrollTestWithViewController(container, "scroll", 3, 10));
    RETestDriver::setBookControllerLayout("paged", container);
    EXPECT_FALSE(RETestDriver::performScrollTestWithViewController(container, "scroll", 3, 10));
    EXPECT_FALSE(RETestDriver::performScrollTestWithViewController(other, "scroll", 3, 10));

    EXPECT_TRUE(RETestDriver::turnPageWithViewController(container, true));
    EXPECT_TRUE(RETestDriver::turnToInitialPageWithViewController(container));
    EXPECT_FALSE(RETestDriver::turnPageWithViewController(other, false));
    EXPECT_EQ(container->log, (std::vector<std::string> { LocationMovement::spreadForward.description(), "page 1" }));

    // Closing needs no permission: the shell is asked at once.
    auto shell = std::make_shared<ReaderShellTestShellDelegate>();
    container->setAssetViewControllerDelegate(shell);
    EXPECT_TRUE(RETestDriver::closeBookWithViewController(container));
    EXPECT_EQ(shell->closes.size(), 1u);
    EXPECT_FALSE(RETestDriver::closeBookWithViewController(other));
}

TEST(RETestDriver, RegisteredOnlyUnderTheHarness)
{
    OsClassRegistry::unregisterClass(RETestDriver::className_);
    unsetenv("JWTestConfigurationFilePath");
    EXPECT_FALSE(RETestDriver::registerIfTestHarness());
    EXPECT_FALSE(OsClassRegistry::isRegistered(RETestDriver::className_));
    setenv("JWTestConfigurationFilePath", "/tmp/harness.json", 1);
    EXPECT_TRUE(RETestDriver::registerIfTestHarness());
    EXPECT_TRUE(OsClassRegistry::createInstanceAs<RETestDriver>(RETestDriver::className_));
    unsetenv("JWTestConfigurationFilePath");
    OsClassRegistry::unregisterClass(RETestDriver::className_);
}
