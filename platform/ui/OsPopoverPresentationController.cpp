#include "OsPopoverPresentationController.h"

#include "OsDismissalView.h"
#include "OsLog.h"
#include "OsSheetPresentationController.h"
#include "OsView.h"
#include "OsViewController.h"

#include "OsBezierPath.h"
#include "OsGraphicsContext.h"

#include <algorithm>

namespace OsPopoverPresentationControllerDetail {
// A triangle from the popover's edge to the source, in the popover's colour.
class ArrowView : public OsView {
public:
    static std::shared_ptr<ArrowView> make(OsPopoverArrowDirection direction, OsColor color)
    {
        auto view = std::shared_ptr<ArrowView>(new ArrowView);
        view->m_direction = direction;
        view->m_color = color;
        view->setOpaque(false);
        view->setUserInteractionEnabled(false);
        return view;
    }
    void drawRect(OsGraphicsContext& context, OsRect const& b) override
    {
        OsBezierPath path;
        switch (m_direction) {
        case OsPopoverArrowDirectionUp: // the tip at the top
            path.moveTo({ b.midX(), b.minY() });
            path.lineTo({ b.maxX(), b.maxY() });
            path.lineTo({ b.minX(), b.maxY() });
            break;
        case OsPopoverArrowDirectionDown:
            path.moveTo({ b.midX(), b.maxY() });
            path.lineTo({ b.minX(), b.minY() });
            path.lineTo({ b.maxX(), b.minY() });
            break;
        case OsPopoverArrowDirectionLeft:
            path.moveTo({ b.minX(), b.midY() });
            path.lineTo({ b.maxX(), b.minY() });
            path.lineTo({ b.maxX(), b.maxY() });
            break;
        default:
            path.moveTo({ b.maxX(), b.midY() });
            path.lineTo({ b.minX(), b.maxY() });
            path.lineTo({ b.minX(), b.minY() });
            break;
        }
        path.close();
        context.setFillColor(m_color);
        context.fillPath(path);
    }

private:
    ArrowView() : OsView(OsRectZero) { }
    OsPopoverArrowDirection m_direction { OsPopoverArrowDirectionUp };
    OsColor m_color;
};
} // namespace OsPopoverPresentationControllerDetail

std::shared_ptr<OsPopoverPresentationController> OsPopoverPresentationController::create(std::shared_ptr<OsViewController> const& presented)
{
    std::shared_ptr<OsPopoverPresentationController> controller(new OsPopoverPresentationController);
    controller->m_presented = presented;
    return controller;
}

void OsPopoverPresentationController::setPassthroughViews(std::vector<std::weak_ptr<OsView>> views)
{
    m_passthroughViews = std::move(views);
    if (m_dismissalView)
        m_dismissalView->setPassthroughViews(m_passthroughViews);
}

std::shared_ptr<OsSheetPresentationController> OsPopoverPresentationController::adaptiveSheetPresentationController()
{
    if (!m_adaptiveSheet)
        m_adaptiveSheet = OsSheetPresentationController::create(presentedViewController());
    return m_adaptiveSheet;
}

bool OsPopoverPresentationController::isPresentedAsPopover() const
{
    return presentationStyle() == OsModalPresentationStyle::Popover;
}

OsModalPresentationStyle OsPopoverPresentationController::adaptivePresentationStyleForTraitCollection(OsTraitCollection const& traits) const
{
    if (traits.horizontalSizeClass != OsUserInterfaceSizeClass::Compact)
        return OsModalPresentationStyle::Popover;
    auto self = const_cast<OsPopoverPresentationController*>(this);
    std::optional<OsModalPresentationStyle> answer;
    if (auto delegate = this->delegate()) {
        answer = delegate->adaptivePresentationStyleForPresentationControllerTraitCollection(*self, traits);
        if (!answer)
            answer = delegate->adaptivePresentationStyleForPresentationController(*self);
    }
    if (!answer)
        return OsModalPresentationStyle::PageSheet;
    if (*answer == OsModalPresentationStyle::None)
        return OsModalPresentationStyle::Popover;
    return *answer;
}

std::optional<OsRect> OsPopoverPresentationController::sourceRectInContainer() const
{
    auto source = m_sourceView.lock();
    auto container = containerView();
    if (!source || !container)
        return std::nullopt;
    OsRect rect = m_sourceRect.value_or(source->bounds());
    return source->convertRectToView(rect, container.get());
}

OsRect OsPopoverPresentationController::frameOfPresentedViewInContainerView() const
{
    auto style = presentationStyle();
    if (style != OsModalPresentationStyle::Popover) {
        m_arrowDirection = OsPopoverArrowDirectionUnknown;
        if (m_adaptiveSheet && (style == OsModalPresentationStyle::PageSheet || style == OsModalPresentationStyle::FormSheet))
            return m_adaptiveSheet->frameOfPresentedViewInContainerView();
        return OsPresentationController::frameOfPresentedViewInContainerView();
    }
    OsRect container = containerBounds();
    OsRect area(container.minX() + m_layoutMargins.left, container.minY() + m_layoutMargins.top,
        std::max(0.0, container.width() - m_layoutMargins.left - m_layoutMargins.right),
        std::max(0.0, container.height() - m_layoutMargins.top - m_layoutMargins.bottom));
    auto presented = presentedViewController();
    OsSize size = presented && presented->preferredContentSize().width > 0 && presented->preferredContentSize().height > 0
        ? presented->preferredContentSize()
        : defaultContentSize;
    size.width = std::min(size.width, area.width());
    size.height = std::min(size.height, area.height());

    auto source = sourceRectInContainer();
    if (!source) {
        OsLog("com.kestrane.platform", "UI").error("A popover was presented without a source view; it is shown in the middle");
        m_arrowDirection = OsPopoverArrowDirectionUnknown;
        return OsRect(area.midX() - size.width / 2, area.midY() - size.height / 2, size.width, size.height);
    }
    OsRect s = *source;
    // The room on each side of the source, for the sides the arrow may be
    // on (the arrow points from the popover towards the source).
    struct Side {
        OsPopoverArrowDirection direction;
        double room;
        bool vertical;
    };
    Side const sides[] = {
        { OsPopoverArrowDirectionUp, area.maxY() - s.maxY() - arrowLength, true },
        { OsPopoverArrowDirectionDown, s.minY() - area.minY() - arrowLength, true },
        { OsPopoverArrowDirectionLeft, area.maxX() - s.maxX() - arrowLength, false },
        { OsPopoverArrowDirectionRight, s.minX() - area.minX() - arrowLength, false },
    };
    Side const* chosen = nullptr;
    Side const* roomiest = nullptr;
    for (auto const& side : sides) {
        if (!(m_permittedArrowDirections & side.direction))
            continue;
        if (!roomiest || side.room > roomiest->room)
            roomiest = &side;
        if (!chosen && side.room >= (side.vertical ? size.height : size.width))
            chosen = &side;
    }
    if (!chosen)
        chosen = roomiest;
    if (!chosen) {
        // No side permitted: over the source.
        m_arrowDirection = OsPopoverArrowDirectionUnknown;
        return OsRect(std::clamp(s.midX() - size.width / 2, area.minX(), area.maxX() - size.width),
            std::clamp(s.midY() - size.height / 2, area.minY(), area.maxY() - size.height), size.width, size.height);
    }
    m_arrowDirection = chosen->direction;
    if (chosen->vertical)
        size.height = std::min(size.height, std::max(0.0, chosen->room));
    else
        size.width = std::min(size.width, std::max(0.0, chosen->room));
    double x = std::clamp(s.midX() - size.width / 2, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    double y = std::clamp(s.midY() - size.height / 2, area.minY(), std::max(area.minY(), area.maxY() - size.height));
    switch (chosen->direction) {
    case OsPopoverArrowDirectionUp:
        y = s.maxY() + arrowLength;
        break;
    case OsPopoverArrowDirectionDown:
        y = s.minY() - arrowLength - size.height;
        break;
    case OsPopoverArrowDirectionLeft:
        x = s.maxX() + arrowLength;
        break;
    default:
        x = s.minX() - arrowLength - size.width;
        break;
    }
    return OsRect(x, y, size.width, size.height);
}

void OsPopoverPresentationController::presentationTransitionWillBegin()
{
    auto delegate = std::dynamic_pointer_cast<OsPopoverPresentationControllerDelegate>(this->delegate());
    if (delegate)
        delegate->prepareForPopoverPresentation(*this);
    auto style = presentationStyle();
    if (style == OsModalPresentationStyle::PageSheet || style == OsModalPresentationStyle::FormSheet) {
        auto sheet = adaptiveSheetPresentationController();
        if (!sheet->delegate())
            sheet->setDelegate(this->delegate());
        sheet->prepareForPresentation(containerView(), containerBounds(), traitCollection(), style);
    }
}

void OsPopoverPresentationController::presentationTransitionDidEnd(bool completed)
{
    if (!completed)
        return;
    if (!isPresentedAsPopover()) {
        if (m_adaptiveSheet)
            m_adaptiveSheet->presentationTransitionDidEnd(completed);
        return;
    }
    auto container = containerView();
    auto view = presentedView();
    if (!container || !view)
        return;
    if (m_backgroundColor && !view->backgroundColor())
        view->setBackgroundColor(m_backgroundColor);
    std::weak_ptr<OsPopoverPresentationController> weak = sharedAs<OsPopoverPresentationController>();
    m_dismissalView = OsDismissalView::create(container->bounds(), [weak] {
        if (auto self = weak.lock())
            self->tappedOutside();
    });
    m_dismissalView->setPassthroughViews(m_passthroughViews);
    container->insertSubviewBelowSubview(m_dismissalView, view);
    // The arrow, from the popover's edge towards the source's middle.
    auto source = sourceRectInContainer();
    if (!source || m_arrowDirection == OsPopoverArrowDirectionUnknown)
        return;
    OsRect f = view->frame();
    double half = arrowLength;
    OsRect arrow;
    switch (m_arrowDirection) {
    case OsPopoverArrowDirectionUp:
        arrow = OsRect(std::clamp(source->midX(), f.minX() + half, f.maxX() - half) - half, f.minY() - arrowLength, 2 * half, arrowLength);
        break;
    case OsPopoverArrowDirectionDown:
        arrow = OsRect(std::clamp(source->midX(), f.minX() + half, f.maxX() - half) - half, f.maxY(), 2 * half, arrowLength);
        break;
    case OsPopoverArrowDirectionLeft:
        arrow = OsRect(f.minX() - arrowLength, std::clamp(source->midY(), f.minY() + half, f.maxY() - half) - half, arrowLength, 2 * half);
        break;
    default:
        arrow = OsRect(f.maxX(), std::clamp(source->midY(), f.minY() + half, f.maxY() - half) - half, arrowLength, 2 * half);
        break;
    }
    auto color = view->backgroundColor().value_or(OsColor::systemBackgroundColor());
    m_arrowView = OsPopoverPresentationControllerDetail::ArrowView::make(m_arrowDirection, color);
    m_arrowView->setFrame(arrow);
    container->insertSubviewAboveSubview(m_arrowView, view);
}

void OsPopoverPresentationController::tappedOutside()
{
    auto keepAlive = sharedAs<OsPopoverPresentationController>();
    auto presented = presentedViewController();
    if (!presented || presented->isBeingPresented() || presented->isBeingDismissed())
        return;
    auto delegate = std::dynamic_pointer_cast<OsPopoverPresentationControllerDelegate>(this->delegate());
    if (presented->isModalInPresentation())
        return;
    if (delegate && (!delegate->presentationControllerShouldDismiss(*this) || !delegate->popoverPresentationControllerShouldDismissPopover(*this)))
        return;
    if (delegate)
        delegate->presentationControllerWillDismiss(*this);
    noteInteractiveDismissal();
    std::weak_ptr<OsPopoverPresentationControllerDelegate> weakDelegate = delegate;
    presented->dismissViewController(true, [keepAlive, weakDelegate] {
        if (auto delegate = weakDelegate.lock()) {
            delegate->popoverPresentationControllerDidDismissPopover(*keepAlive);
            delegate->presentationControllerDidDismiss(*keepAlive);
        }
    });
}

void OsPopoverPresentationController::dismissalTransitionWillBegin()
{
    if (m_adaptiveSheet && !isPresentedAsPopover())
        m_adaptiveSheet->dismissalTransitionWillBegin();
}

void OsPopoverPresentationController::dismissalTransitionDidEnd(bool completed)
{
    if (!completed)
        return;
    if (m_dismissalView)
        m_dismissalView->removeFromSuperview();
    m_dismissalView.reset();
    if (m_arrowView)
        m_arrowView->removeFromSuperview();
    m_arrowView.reset();
    if (m_adaptiveSheet) {
        m_adaptiveSheet->dismissalTransitionDidEnd(completed);
        m_adaptiveSheet->endPresentation();
    }
}
