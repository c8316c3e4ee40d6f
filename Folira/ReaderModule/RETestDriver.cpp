#include "RETestDriver.h"

#include "BookAssetPresenter.h"
#include "BookLayoutModeManaging.h"
#include "EndOfBookExperienceController.h"
#include "OsClassRegistry.h"
#include "OsProcessInfo.h"
#include "OsViewController.h"
#include "PLAssetViewController.h"

namespace {
std::shared_ptr<RETestDriverTarget> containerOf(std::shared_ptr<OsViewController> const& controller)
{
    return std::dynamic_pointer_cast<RETestDriverTarget>(controller);
}
}

bool RETestDriver::registerIfTestHarness()
{
    if (!OsProcessInfo::environmentValue("JWTestConfigurationFilePath"))
        return false;
    OsClassRegistry::registerClass(className_, [] { return std::make_shared<RETestDriver>(); });
    return true;
}

bool RETestDriver::isValidWithViewController(std::shared_ptr<OsViewController> const& controller)
{
    return bool(containerOf(controller));
}

bool RETestDriver::closeBookWithViewController(std::shared_ptr<OsViewController> const& controller)
{
    auto presenter = std::dynamic_pointer_cast<BookAssetPresenter>(controller);
    if (!presenter)
        return false;
    // No permission test: the harness closes in any mode and mid-turn.
    if (auto endOfBook = presenter->endOfBookExperienceController())
        endOfBook->recordBookClosing();
    auto& reader = presenter->bookAssetViewController();
    if (auto delegate = reader.assetViewControllerDelegate())
        delegate->assetViewControllerWillHideAnimated(reader, true, false, std::nullopt);
    return true;
}

std::string RETestDriver::textFromLayoutMode(BEBookLayoutMode mode)
{
    switch (mode) {
    case BEBookLayoutMode::paged: return kBETestDriverEpubLayoutPaged;
    case BEBookLayoutMode::verticalScroll: return kBETestDriverEpubLayoutVerticalScroll;
    case BEBookLayoutMode::horizontalScroll: return kBETestDriverEpubLayoutHorizontalScroll;
    default: return {};
    }
}

BEBookLayoutMode RETestDriver::layoutModeFromText(std::string const& text)
{
    if (text == kBETestDriverEpubLayoutPaged)
        return BEBookLayoutMode::paged;
    if (text == kBETestDriverEpubLayoutVerticalScroll)
        return BEBookLayoutMode::verticalScroll;
    if (text == kBETestDriverEpubLayoutHorizontalScroll)
        return BEBookLayoutMode::horizontalScroll;
    return BEBookLayoutMode::reserved;
}

std::optional<std::string> RETestDriver::getBookControllerLayoutWithViewController(std::shared_ptr<OsViewController> const& controller)
{
    auto container = containerOf(controller);
    auto manager = container ? container->testDriverLayoutModeManager() : nullptr;
    if (!manager)
        return std::nullopt;
    return textFromLayoutMode(manager->layoutMode());
}

void RETestDriver::setBookControllerLayout(std::string const& layout, std::shared_ptr<OsViewController> const& controller)
{
    auto container = containerOf(controller);
    if (auto manager = container ? container->testDriverLayoutModeManager() : nullptr)
        manager->updateLayoutMode(layoutModeFromText(layout));
}

bool RETestDriver::turnPageWithViewController(std::shared_ptr<OsViewController> const& controller, bool forward)
{
    auto container = containerOf(controller);
    if (!container)
        return false;
    container->testDriverMove(forward ? LocationMovement::spreadForward : LocationMovement::spreadBackward);
    return true;
}

bool RETestDriver::turnToInitialPageWithViewController(std::shared_ptr<OsViewController> const& controller)
{
    auto container = containerOf(controller);
    if (!container)
        return false;
    container->testDriverMoveToPageNumber(1);
    return true;
}

bool RETestDriver::performScrollTestWithViewController(std::shared_ptr<OsViewController> const& controller, std::string const& name,
    int64_t iterations, double delta)
{
    auto container = containerOf(controller);
    return container && container->performScrollTest(name, iterations, delta);
}

bool RETestDriver::simulateManualPageTurnWithViewController(std::shared_ptr<OsViewController> const& controller, bool rtl, double time)
{
    auto container = containerOf(controller);
    return container && container->simulateManualPageTurn(rtl, time);
}
