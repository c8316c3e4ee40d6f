#include "RDWelcomeScreenManager.h"

#include "RDUpgradeViewController.h"

#include "OsApplication.h"
#include "OsLog.h"

namespace RDWelcomeScreenManagerDetail {
std::mutex sharedLock;
std::weak_ptr<RDWelcomeScreenManager> shared;

OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDWelcomeScreenManager");
    return log;
}
}

std::shared_ptr<RDWelcomeScreenManager> RDWelcomeScreenManager::create(std::vector<std::shared_ptr<MWUIWelcomeScreenItem>> items, bool isRTL)
{
    auto manager = std::shared_ptr<RDWelcomeScreenManager>(new RDWelcomeScreenManager);
    manager->m_items = std::move(items);
    manager->m_isRTL = isRTL;
    std::lock_guard lock(RDWelcomeScreenManagerDetail::sharedLock);
    RDWelcomeScreenManagerDetail::shared = manager;
    return manager;
}

std::shared_ptr<RDWelcomeScreenManager> RDWelcomeScreenManager::sharedManager()
{
    std::lock_guard lock(RDWelcomeScreenManagerDetail::sharedLock);
    return RDWelcomeScreenManagerDetail::shared.lock();
}

std::shared_ptr<OsNavigationController> RDWelcomeScreenManager::navigationController()
{
    if (!m_navigationController) {
        m_navigationController = OsNavigationController::create(RDUpgradeViewController::create());
        m_navigationController->setModalPresentationStyle(OsModalPresentationStyle::FormSheet);
        m_navigationController->setModalTransitionStyle(OsModalTransitionStyle::CrossDissolve);
        // The user cannot swipe the welcome sheet away.
        m_navigationController->setModalInPresentation(true);
        m_navigationController->setNavigationBarHidden(true);
    }
    return m_navigationController;
}

void RDWelcomeScreenManager::runWithCompletion(Completion completion)
{
    RDWelcomeScreenManagerDetail::log().notice("runWithCompletion: Start");
    if (!completion)
        return;
    m_completion = [weak = weakAs<RDWelcomeScreenManager>(), completion = std::move(completion)](std::optional<std::string> tab) {
        completion(tab);
        if (auto self = weak.lock())
            self->m_completion = nullptr;
    };
    setupViewControllers();
}

std::shared_ptr<MWUIWelcomeScreenItem> RDWelcomeScreenManager::nextItemHavingWelcomeScreenToShowAfterItem(MWUIWelcomeScreenItem const* item)
{
    if (OsApplication::sharedApplication()->launchedToTest())
        return nullptr;
    size_t start = 0;
    for (size_t i = 0; item && i < m_items.size(); ++i) {
        if (m_items[i].get() == item) {
            start = i + 1;
            break;
        }
    }
    for (size_t i = start; i < m_items.size(); ++i) {
        if (m_items[i]->welcomeScreenShouldShow())
            return m_items[i];
    }
    return nullptr;
}

std::shared_ptr<MWUIWelcomeScreenItem> RDWelcomeScreenManager::nextItemHavingWelcomeScreenToShow()
{
    return nextItemHavingWelcomeScreenToShowAfterItem(m_currentItem.get());
}

bool RDWelcomeScreenManager::moreScreensComing()
{
    return nextItemHavingWelcomeScreenToShow() != nullptr;
}

std::shared_ptr<OsViewController> RDWelcomeScreenManager::welcomeScreenViewControllerFromItem(std::shared_ptr<MWUIWelcomeScreenItem> const& item)
{
    auto found = m_viewControllers.find(item.get());
    if (found != m_viewControllers.end())
        return found->second;
    auto screen = item->welcomeScreenViewControllerWithCompletion([weak = weakAs<RDWelcomeScreenManager>()](std::optional<std::string> tab) {
        auto self = weak.lock();
        if (!self)
            return;
        if (tab && !tab->empty())
            self->m_tabIdentifierToShow = tab;
        self->presentTheNextViewController();
    });
    if (!screen)
        return nullptr;
    if (item->respondsToConfigureWithLastScreen())
        item->welcomeScreenViewControllerConfigureWithLastScreen(screen, !nextItemHavingWelcomeScreenToShowAfterItem(item.get()));
    screen->setModalPresentationStyle(OsModalPresentationStyle::FormSheet);
    m_viewControllers[item.get()] = screen;
    return screen;
}

void RDWelcomeScreenManager::setupViewControllers()
{
    auto item = nextItemHavingWelcomeScreenToShow();
    std::shared_ptr<OsViewController> screen;
    if (item) {
        m_currentItem = item;
        screen = welcomeScreenViewControllerFromItem(item);
    }
    if (!screen) {
        m_didShowWelcome = false;
        sequenceFinished();
        return;
    }
    RDWelcomeScreenManagerDetail::log().notice("_setupViewControllers: showing: {}", OsPublic(screen->className()));
    auto navigation = navigationController();
    navigation->setNavigationBarHidden(!item->welcomeScreenShouldDisplayNavigationBar(), false);
    navigation->setViewControllers({ screen }, false);
    m_didShowWelcome = true;
}

void RDWelcomeScreenManager::presentTheNextViewController()
{
    auto item = nextItemHavingWelcomeScreenToShow();
    auto screen = item ? welcomeScreenViewControllerFromItem(item) : nullptr;
    if (!screen) {
        finishCurrentItem();
        sequenceFinished();
        return;
    }
    RDWelcomeScreenManagerDetail::log().notice("_presentTheNextViewController: showing: {}", OsPublic(screen->className()));
    auto navigation = navigationController();
    navigation->setNavigationBarHidden(!item->welcomeScreenShouldDisplayNavigationBar(), true);
    navigation->setViewControllers({ screen }, true);
    // The replacement is the transition; once it is under way the item it
    // replaced is done.
    finishCurrentItem();
}

void RDWelcomeScreenManager::finishCurrentItem()
{
    if (m_currentItem)
        m_currentItem->welcomeScreenViewControllerDidDismiss();
    m_currentItem = nextItemHavingWelcomeScreenToShow();
}

void RDWelcomeScreenManager::sequenceFinished()
{
    RDWelcomeScreenManagerDetail::log().notice("_sequenceFinished");
    if (!m_completion) {
        RDWelcomeScreenManagerDetail::log().error("_sequenceFinished without a completion. This is very wrong. Please check.");
        return;
    }
    auto completion = m_completion;
    completion(m_tabIdentifierToShow);
}
