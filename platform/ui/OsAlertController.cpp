#include "OsAlertController.h"

#include "OsButton.h"
#include "OsDevice.h"
#include "OsDismissalView.h"
#include "OsLabel.h"
#include "OsLog.h"
#include "OsView.h"

#include <algorithm>

namespace OsAlertControllerDetail {
inline constexpr double width = 270;
inline constexpr double margin = 16;
inline constexpr double lineHeight = 20;
inline constexpr double buttonHeight = 44;
inline constexpr double cancelGap = 8;

static size_t lineCount(std::optional<std::string> const& text)
{
    if (!text || text->empty())
        return 0;
    return size_t(std::count(text->begin(), text->end(), '\n')) + 1;
}
} // namespace OsAlertControllerDetail

std::shared_ptr<OsAlertController> OsAlertController::create(std::optional<std::string> title,
    std::optional<std::string> message, OsAlertControllerStyle preferredStyle)
{
    std::shared_ptr<OsAlertController> alert(new OsAlertController);
    if (title)
        alert->setTitle(*title);
    alert->m_message = std::move(message);
    alert->m_preferredStyle = preferredStyle;
    // On a tablet an action sheet points at its source as a popover.
    bool popover = preferredStyle == OsAlertControllerStyle::ActionSheet && OsDevice::isPad();
    alert->setModalPresentationStyle(popover ? OsModalPresentationStyle::Popover : OsModalPresentationStyle::Custom);
    alert->setModalTransitionStyle(OsModalTransitionStyle::CrossDissolve);
    return alert;
}

void OsAlertController::addAction(std::shared_ptr<OsAlertAction> const& action)
{
    if (!action)
        return;
    if (action->style() == OsAlertActionStyle::Cancel) {
        bool hasCancel = std::any_of(m_actions.begin(), m_actions.end(),
            [](auto const& a) { return a->style() == OsAlertActionStyle::Cancel; });
        if (hasCancel) {
            OsLog("com.kestrane.platform", "UI").error("An alert can only have one action with the cancel style");
            return;
        }
    }
    m_actions.push_back(action);
}

void OsAlertController::setPreferredAction(std::shared_ptr<OsAlertAction> const& action)
{
    if (!action || std::find(m_actions.begin(), m_actions.end(), action) != m_actions.end())
        m_preferredAction = action;
}

bool OsAlertController::chooseAction(std::shared_ptr<OsAlertAction> const& action)
{
    if (!action || !action->isEnabled() || m_actionChosen
        || std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end())
        return false;
    m_actionChosen = true;
    dismissViewController(true, [action] {
        if (action->handler())
            action->handler()(*action);
    });
    return true;
}

std::shared_ptr<OsAlertAction> OsAlertController::cancelAction() const
{
    for (auto const& action : m_actions)
        if (action->style() == OsAlertActionStyle::Cancel)
            return action;
    return nullptr;
}

bool OsAlertController::isShownInPopover() const
{
    if (modalPresentationStyle() != OsModalPresentationStyle::Popover)
        return false;
    auto controller = const_cast<OsAlertController*>(this)->presentationController();
    return controller->presentationStyle() == OsModalPresentationStyle::Popover;
}

std::vector<std::shared_ptr<OsAlertAction>> OsAlertController::shownActions() const
{
    if (m_preferredStyle == OsAlertControllerStyle::Alert)
        return m_actions;
    std::vector<std::shared_ptr<OsAlertAction>> out;
    for (auto const& action : m_actions)
        if (action->style() != OsAlertActionStyle::Cancel)
            out.push_back(action);
    if (auto cancel = cancelAction(); cancel && !isShownInPopover())
        out.push_back(cancel);
    return out;
}

OsSize OsAlertController::contentSize() const
{
    using namespace OsAlertControllerDetail;
    size_t lines = lineCount(title().empty() ? std::nullopt : std::optional<std::string>(title())) + lineCount(m_message);
    auto shown = shownActions();
    bool gap = m_preferredStyle == OsAlertControllerStyle::ActionSheet && !shown.empty() && shown.back()->style() == OsAlertActionStyle::Cancel;
    return { width, margin * 2 + double(lines) * lineHeight + double(shown.size()) * buttonHeight + (gap ? cancelGap : 0) };
}

void OsAlertController::cancelFromOutside()
{
    if (m_actionChosen || isBeingPresented() || isBeingDismissed())
        return;
    if (auto cancel = cancelAction())
        chooseAction(cancel);
}

void OsAlertController::viewDidDisappear(bool animated)
{
    OsViewController::viewDidDisappear(animated);
    // A popover action sheet tapped away (or its adapted sheet swiped away)
    // is cancelled: its cancel action's handler runs, once.
    if (m_actionChosen || !presentationController()->wasDismissedInteractively())
        return;
    m_actionChosen = true;
    if (auto cancel = cancelAction(); cancel && cancel->handler())
        cancel->handler()(*cancel);
}

// A phone's action sheet: dimmed behind, and a tap there cancels.
class OsAlertActionSheetPresentation : public OsPresentationController {
public:
    static std::shared_ptr<OsAlertActionSheetPresentation> make(std::shared_ptr<OsAlertController> const& alert)
    {
        auto controller = std::shared_ptr<OsAlertActionSheetPresentation>(new OsAlertActionSheetPresentation);
        controller->m_presented = alert;
        return controller;
    }
    void presentationTransitionDidEnd(bool completed) override
    {
        auto container = containerView();
        auto view = presentedView();
        if (!completed || !container || !view)
            return;
        std::weak_ptr<OsViewController> weak = m_presented;
        m_dimming = OsDismissalView::create(container->bounds(), [weak] {
            if (auto alert = std::dynamic_pointer_cast<OsAlertController>(weak.lock()))
                alert->cancelFromOutside();
        });
        m_dimming->setBackgroundColor(OsColor::blackColor().withAlphaComponent(0.3));
        container->insertSubviewBelowSubview(m_dimming, view);
    }
    void dismissalTransitionDidEnd(bool completed) override
    {
        if (m_dimming && completed)
            m_dimming->removeFromSuperview();
        m_dimming.reset();
    }

private:
    OsAlertActionSheetPresentation() = default;
    std::shared_ptr<OsDismissalView> m_dimming;
};

std::shared_ptr<OsPresentationController> OsAlertController::makePresentationController()
{
    if (m_preferredStyle == OsAlertControllerStyle::ActionSheet && modalPresentationStyle() == OsModalPresentationStyle::Custom)
        return OsAlertActionSheetPresentation::make(sharedAs<OsAlertController>());
    return OsViewController::makePresentationController();
}

OsRect OsAlertController::frameForPresentationInContainer(OsRect container) const
{
    OsSize size = contentSize();
    size.width = std::min(size.width, container.size.width);
    size.height = std::min(size.height, container.size.height);
    double y = m_preferredStyle == OsAlertControllerStyle::ActionSheet
        ? container.origin.y + container.size.height - size.height
        : container.origin.y + (container.size.height - size.height) / 2;
    return OsRect(container.origin.x + (container.size.width - size.width) / 2, y, size.width, size.height);
}

void OsAlertController::loadView()
{
    using namespace OsAlertControllerDetail;
    OsSize size = contentSize();
    auto root = OsView::create(OsRect({ 0, 0 }, size));
    root->setBackgroundColor(OsColor::secondarySystemBackgroundColor());
    double y = margin;
    auto addLabel = [&](std::string const& text) {
        double height = double(lineCount(text)) * lineHeight;
        auto label = OsLabel::create(text, OsRect(margin, y, width - 2 * margin, height));
        label->setNumberOfLines(0);
        root->addSubview(label);
        y += height;
    };
    if (!title().empty())
        addLabel(title());
    if (m_message && !m_message->empty())
        addLabel(*m_message);
    std::weak_ptr<OsAlertController> weakSelf = sharedAs<OsAlertController>();
    for (auto& action : shownActions()) {
        if (action->style() == OsAlertActionStyle::Cancel && m_preferredStyle == OsAlertControllerStyle::ActionSheet)
            y += cancelGap;
        auto button = OsButton::create(action->title().value_or(""), OsRect(0, y, width, buttonHeight));
        button->setEnabled(action->isEnabled());
        action->m_button = button;
        std::weak_ptr<OsAlertAction> weakAction = action;
        button->addAction([weakSelf, weakAction](OsButton&) {
            auto self = weakSelf.lock();
            auto action = weakAction.lock();
            if (self && action)
                self->chooseAction(action);
        });
        root->addSubview(button);
        y += buttonHeight;
    }
    setPreferredContentSize(size);
    setView(root);
}

void OsAlertController::appendDumpAttributes(std::string& out) const
{
    OsViewController::appendDumpAttributes(out);
    out += m_preferredStyle == OsAlertControllerStyle::Alert ? " alert" : " action-sheet";
    if (m_message)
        out += " message=" + OsView::dumpQuoted(*m_message);
}
