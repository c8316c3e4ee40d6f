#include "OsEditMenuInteraction.h"

#include "OsNotificationCenter.h"

#include "OsButton.h"
#include "OsDismissalView.h"
#include "OsView.h"
#include "OsWindow.h"

#include <algorithm>
#include <cmath>

namespace OsEditMenuInteractionDetail {
std::weak_ptr<OsEditMenuInteraction>& presented()
{
    static std::weak_ptr<OsEditMenuInteraction> interaction;
    return interaction;
}

struct StandardAction {
    char const* title;
    char const* action;
};
constexpr StandardAction standardActions[] = {
    { "Cut", "cut:" },
    { "Copy", "copy:" },
    { "Paste", "paste:" },
    { "Delete", "delete:" },
    { "Select", "select:" },
    { "Select All", "selectAll:" },
};

constexpr double buttonPadding = 24;
constexpr double edgeMargin = 8;

bool isHidden(OsMenuElement const& element)
{
    if (auto* command = dynamic_cast<OsCommand const*>(&element))
        return command->isHidden();
    if (auto* action = dynamic_cast<OsAction const*>(&element))
        return action->attributes() & OsMenuElementAttributeHidden;
    return false;
}

bool isDisabled(OsMenuElement const& element)
{
    if (auto* command = dynamic_cast<OsCommand const*>(&element))
        return command->isDisabled();
    if (auto* action = dynamic_cast<OsAction const*>(&element))
        return action->attributes() & OsMenuElementAttributeDisabled;
    return false;
}

// The elements shown in the row: inline menus open in place.
void collectShown(OsMenu const& menu, std::vector<std::shared_ptr<OsMenuElement>>& out)
{
    for (auto const& child : menu.children()) {
        if (isHidden(*child))
            continue;
        if (auto submenu = std::dynamic_pointer_cast<OsMenu>(child); submenu && (submenu->options() & OsMenuOptionsDisplayInline)) {
            collectShown(*submenu, out);
            continue;
        }
        out.push_back(child);
    }
}
} // namespace OsEditMenuInteractionDetail

std::shared_ptr<OsEditMenuConfiguration> OsEditMenuConfiguration::configurationWithIdentifier(std::any identifier, OsPoint sourcePoint)
{
    auto configuration = std::shared_ptr<OsEditMenuConfiguration>(new OsEditMenuConfiguration);
    configuration->m_identifier = std::move(identifier);
    configuration->m_sourcePoint = sourcePoint;
    return configuration;
}

std::shared_ptr<OsEditMenuInteraction> OsEditMenuInteraction::create(std::weak_ptr<OsEditMenuInteractionDelegate> delegate)
{
    auto interaction = std::shared_ptr<OsEditMenuInteraction>(new OsEditMenuInteraction);
    interaction->m_delegate = std::move(delegate);
    return interaction;
}

std::shared_ptr<OsEditMenuInteraction> OsEditMenuInteraction::presentedInteraction()
{
    return OsEditMenuInteractionDetail::presented().lock();
}

void OsEditMenuInteraction::willMoveToView(OsView*)
{
    if (m_menu)
        dismissMenu();
}

std::shared_ptr<OsResponder> OsEditMenuInteraction::commandOrigin() const
{
    auto view = this->view();
    if (!view)
        return nullptr;
    if (auto window = view->window()) {
        if (auto first = std::dynamic_pointer_cast<OsView>(window->firstResponder()); first && first->isDescendantOfView(view.get()))
            return first;
    }
    return view;
}

std::vector<std::shared_ptr<OsMenuElement>> OsEditMenuInteraction::suggestedActions() const
{
    std::vector<std::shared_ptr<OsMenuElement>> out;
    auto origin = commandOrigin();
    if (!origin)
        return out;
    for (auto const& standard : OsEditMenuInteractionDetail::standardActions)
        if (origin->targetForActionWithSender(standard.action, nullptr))
            out.push_back(OsCommand::create(standard.title, {}, standard.action));
    return out;
}

std::shared_ptr<OsMenu> OsEditMenuInteraction::menuForConfiguration(OsEditMenuConfiguration& configuration)
{
    auto suggested = suggestedActions();
    std::shared_ptr<OsMenu> menu;
    std::optional<std::shared_ptr<OsMenu>> answer;
    if (auto delegate = m_delegate.lock())
        answer = delegate->editMenuInteractionMenuForConfiguration(*this, configuration, suggested);
    if (answer)
        menu = *answer;
    else if (!suggested.empty())
        menu = OsMenu::create(suggested);
    if (!menu)
        return nullptr;
    // Commands show as their targets validate them.
    auto origin = commandOrigin();
    std::function<void(OsMenu&)> validate = [&](OsMenu& m) {
        for (auto& child : m.children()) {
            if (auto* command = dynamic_cast<OsCommand*>(child.get())) {
                auto target = origin ? origin->targetForActionWithSender(command->action(), child) : nullptr;
                if (target)
                    target->validateCommand(*command);
                else
                    command->setAttributes(command->attributes() | OsMenuElementAttributeDisabled);
            } else if (auto* submenu = dynamic_cast<OsMenu*>(child.get())) {
                validate(*submenu);
            }
        }
    };
    validate(*menu);
    return menu;
}

void OsEditMenuInteraction::presentEditMenuWithConfiguration(std::shared_ptr<OsEditMenuConfiguration> const& configuration)
{
    auto keepAlive = sharedAs<OsEditMenuInteraction>();
    auto view = this->view();
    if (!configuration || !view)
        return;
    if (m_menu)
        dismissMenu();
    if (auto other = presentedInteraction(); other && other != keepAlive)
        other->dismissMenu();
    auto menu = menuForConfiguration(*configuration);
    std::vector<std::shared_ptr<OsMenuElement>> shown;
    if (menu)
        OsEditMenuInteractionDetail::collectShown(*menu, shown);
    if (shown.empty())
        return;
    m_configuration = configuration;
    m_menu = menu;
    OsEditMenuInteractionDetail::presented() = keepAlive;
    OsEditMenuInteractionAnimating animator;
    if (auto delegate = m_delegate.lock())
        delegate->editMenuInteractionWillPresentMenuForConfiguration(*this, *configuration, animator);
    showMenuView();
    for (auto& animations : animator.m_animations)
        animations();
    for (auto& completion : animator.m_completions)
        completion();
}

OsPoint OsEditMenuInteraction::locationInView(OsView const* other) const
{
    auto view = this->view();
    if (!m_configuration || !view)
        return OsPointZero;
    return view->convertPointToView(m_configuration->sourcePoint(), other);
}

void OsEditMenuInteraction::showMenuView()
{
    using namespace OsEditMenuInteractionDetail;
    removeMenuView();
    auto view = this->view();
    auto window = view ? view->window() : nullptr;
    if (!m_menu || !view)
        return;
    OsRect target = OsRect(m_configuration->sourcePoint(), OsSizeZero);
    if (auto delegate = m_delegate.lock())
        if (auto rect = delegate->editMenuInteractionTargetRectForConfiguration(*this, *m_configuration))
            target = *rect;
    target = view->convertRectToView(target, nullptr);

    std::vector<std::shared_ptr<OsMenuElement>> shown;
    collectShown(*m_menu, shown);
    std::vector<std::shared_ptr<OsButton>> buttons;
    double width = 0;
    std::weak_ptr<OsEditMenuInteraction> weak = sharedAs<OsEditMenuInteraction>();
    for (auto const& element : shown) {
        auto button = OsButton::create(element->title());
        if (element->title().empty())
            button->setAccessibilityLabel(element->accessibilityLabel());
        double w = std::ceil(button->sizeThatFits({ 1000, menuHeight }).width) + buttonPadding;
        button->setFrame({ width, 0, w, menuHeight });
        button->setEnabled(!isDisabled(*element));
        std::weak_ptr<OsMenuElement> weakElement = element;
        button->addAction([weak, weakElement](OsButton&) {
            auto self = weak.lock();
            auto element = weakElement.lock();
            if (self && element)
                self->performElement(element);
        });
        buttons.push_back(button);
        width += w;
    }

    OsRect bounds = window ? window->bounds() : OsRect(0, 0, std::max(width, target.maxX()) + edgeMargin, target.maxY() + menuHeight + 2 * menuGap);
    double top = bounds.minY() + (window ? window->safeAreaInsets().top : 0) + edgeMargin;
    auto preferred = m_configuration->preferredArrowDirection();
    bool above = target.minY() - menuGap - menuHeight >= top;
    if (preferred == OsEditMenuArrowDirection::Up)
        above = false;
    else if (preferred == OsEditMenuArrowDirection::Down)
        above = true;
    double y = above ? target.minY() - menuGap - menuHeight : target.maxY() + menuGap;
    double x = std::clamp(target.midX() - width / 2, bounds.minX() + edgeMargin, std::max(bounds.minX() + edgeMargin, bounds.maxX() - edgeMargin - width));
    m_menuFrame = OsRect(x, y, width, menuHeight);
    m_arrowDirection = above ? OsEditMenuArrowDirection::Down : OsEditMenuArrowDirection::Up;
    if (!window)
        return;

    m_dismissalView = OsDismissalView::create(window->bounds(), [weak] {
        if (auto self = weak.lock())
            self->dismissMenu();
    });
    window->addSubview(m_dismissalView);
    m_menuView = OsView::create(m_menuFrame);
    m_menuView->setBackgroundColor(OsColor::secondarySystemBackgroundColor());
    m_menuView->layer()->setCornerRadius(8);
    m_menuView->setAccessibilityIdentifier("edit-menu");
    for (auto& button : buttons)
        m_menuView->addSubview(button);
    window->addSubview(m_menuView);
}

void OsEditMenuInteraction::removeMenuView()
{
    if (m_menuView)
        m_menuView->removeFromSuperview();
    if (m_dismissalView)
        m_dismissalView->removeFromSuperview();
    m_menuView.reset();
    m_dismissalView.reset();
}

bool OsEditMenuInteraction::performElementWithTitle(std::string const& title)
{
    if (!m_menu)
        return false;
    std::vector<std::shared_ptr<OsMenuElement>> shown;
    OsEditMenuInteractionDetail::collectShown(*m_menu, shown);
    for (auto const& element : shown)
        if (element->title() == title)
            return performElement(element);
    return false;
}

bool OsEditMenuInteraction::performElement(std::shared_ptr<OsMenuElement> const& element)
{
    auto keepAlive = sharedAs<OsEditMenuInteraction>();
    if (!m_menu || !element || OsEditMenuInteractionDetail::isDisabled(*element))
        return false;
    if (auto submenu = std::dynamic_pointer_cast<OsMenu>(element)) {
        // A submenu takes the row's place.
        m_menu = submenu;
        showMenuView();
        return true;
    }
    if (auto action = std::dynamic_pointer_cast<OsAction>(element)) {
        dismissMenu();
        return action->performWithSender(keepAlive);
    }
    if (auto command = std::dynamic_pointer_cast<OsCommand>(element)) {
        auto origin = commandOrigin();
        dismissMenu();
        return origin && origin->tryToPerformAction(command->action(), command);
    }
    return false;
}

void OsEditMenuInteraction::dismissMenu()
{
    if (!m_menu)
        return;
    auto keepAlive = sharedAs<OsEditMenuInteraction>();
    auto configuration = std::move(m_configuration);
    m_configuration.reset();
    m_menu.reset();
    removeMenuView();
    if (presentedInteraction() == keepAlive)
        OsEditMenuInteractionDetail::presented().reset();
    OsEditMenuInteractionAnimating animator;
    if (auto delegate = m_delegate.lock(); delegate && configuration)
        delegate->editMenuInteractionWillDismissMenuForConfiguration(*this, *configuration, animator);
    for (auto& animations : animator.m_animations)
        animations();
    for (auto& completion : animator.m_completions)
        completion();
    OsNotificationCenter::defaultCenter()->postNotificationName(OsEditMenuDidHideNotification, keepAlive);
}

void OsEditMenuInteraction::reloadVisibleMenu()
{
    if (!m_menu || !m_configuration)
        return;
    auto menu = menuForConfiguration(*m_configuration);
    if (!menu) {
        dismissMenu();
        return;
    }
    m_menu = menu;
    showMenuView();
}

void OsEditMenuInteraction::updateVisibleMenuPositionAnimated(bool)
{
    if (m_menu)
        showMenuView();
}
