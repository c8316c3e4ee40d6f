#include "MWUINavigationController.h"

std::shared_ptr<MWUINavigationController> MWUINavigationController::initWithRootViewController(std::shared_ptr<OsViewController> root)
{
    std::shared_ptr<MWUINavigationController> navigation(new MWUINavigationController);
    if (root)
        navigation->setViewControllers({ root }, false);
    return navigation;
}
