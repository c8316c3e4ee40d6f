#include "OsSheetPresentationController.h"

#include "OsDismissalView.h"
#include "OsPanGestureRecognizer.h"
#include "OsView.h"
#include "OsViewController.h"

#include <algorithm>
#include <cmath>

namespace OsSheetPresentationControllerDetail {
// Drags of the sheet go up and down; sideways ones belong to its content.
class VerticalDrags : public OsGestureRecognizerDelegate {
public:
    std::optional<bool> gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer) override
    {
        auto* pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
        if (!pan)
            return std::nullopt;
        OsPoint t = pan->translationInView(nullptr);
        return std::abs(t.y) > std::abs(t.x);
    }
};

std::shared_ptr<VerticalDrags> const& verticalDrags()
{
    static auto delegate = std::make_shared<VerticalDrags>();
    return delegate;
}

constexpr double pageSheetWidth = 704;
constexpr double dismissVelocity = 1000;
} // namespace OsSheetPresentationControllerDetail

std::shared_ptr<OsSheetPresentationControllerDetent> OsSheetPresentationControllerDetent::mediumDetent()
{
    return customDetentWithIdentifier(OsSheetPresentationControllerDetentIdentifierMedium,
        [](OsSheetPresentationControllerDetentResolutionContext const& context) { return std::optional<double>(std::floor(context.maximumDetentValue / 2)); });
}

std::shared_ptr<OsSheetPresentationControllerDetent> OsSheetPresentationControllerDetent::largeDetent()
{
    return customDetentWithIdentifier(OsSheetPresentationControllerDetentIdentifierLarge,
        [](OsSheetPresentationControllerDetentResolutionContext const& context) { return std::optional<double>(context.maximumDetentValue); });
}

std::shared_ptr<OsSheetPresentationControllerDetent> OsSheetPresentationControllerDetent::customDetentWithIdentifier(
    OsSheetPresentationControllerDetentIdentifier identifier, Resolver resolver)
{
    auto detent = std::shared_ptr<OsSheetPresentationControllerDetent>(new OsSheetPresentationControllerDetent);
    detent->m_identifier = std::move(identifier);
    detent->m_resolver = std::move(resolver);
    return detent;
}

std::optional<double> OsSheetPresentationControllerDetent::resolvedValueInContext(OsSheetPresentationControllerDetentResolutionContext const& context) const
{
    if (!m_resolver)
        return std::nullopt;
    auto value = m_resolver(context);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return std::clamp(*value, 0.0, context.maximumDetentValue);
}

std::shared_ptr<OsSheetPresentationController> OsSheetPresentationController::create(std::shared_ptr<OsViewController> const& presented)
{
    std::shared_ptr<OsSheetPresentationController> controller(new OsSheetPresentationController);
    controller->m_presented = presented;
    return controller;
}

void OsSheetPresentationController::setDetents(std::vector<std::shared_ptr<OsSheetPresentationControllerDetent>> detents)
{
    std::erase(detents, nullptr);
    m_detents = std::move(detents);
    applyState(m_animatingChanges);
}

void OsSheetPresentationController::setSelectedDetentIdentifier(std::optional<OsSheetPresentationControllerDetentIdentifier> identifier)
{
    m_selected = std::move(identifier);
    applyState(m_animatingChanges);
}

void OsSheetPresentationController::setLargestUndimmedDetentIdentifier(std::optional<OsSheetPresentationControllerDetentIdentifier> identifier)
{
    m_largestUndimmed = std::move(identifier);
    applyState(m_animatingChanges);
}

void OsSheetPresentationController::setPrefersGrabberVisible(bool value)
{
    m_prefersGrabberVisible = value;
    applyState(false);
}

void OsSheetPresentationController::setPreferredCornerRadius(double radius)
{
    m_preferredCornerRadius = radius;
    applyState(false);
}

void OsSheetPresentationController::animateChanges(std::function<void()> const& changes)
{
    bool was = m_animatingChanges;
    m_animatingChanges = true;
    if (changes)
        changes();
    m_animatingChanges = was;
}

void OsSheetPresentationController::invalidateDetents()
{
    applyState(m_animatingChanges);
}

OsSheetPresentationControllerDetentResolutionContext OsSheetPresentationController::resolutionContext() const
{
    OsSheetPresentationControllerDetentResolutionContext context;
    context.containerTraitCollection = traitCollection();
    double safeTop = 0;
    if (auto container = containerView())
        safeTop = container->safeAreaInsets().top;
    context.maximumDetentValue = std::max(0.0, containerBounds().height() - safeTop - topGap);
    return context;
}

std::vector<std::pair<OsSheetPresentationControllerDetentIdentifier, double>> OsSheetPresentationController::resolvedDetents() const
{
    auto context = resolutionContext();
    std::vector<std::pair<OsSheetPresentationControllerDetentIdentifier, double>> out;
    auto detents = m_detents.empty() ? std::vector { OsSheetPresentationControllerDetent::largeDetent() } : m_detents;
    for (auto const& detent : detents)
        if (auto value = detent->resolvedValueInContext(context))
            out.push_back({ detent->identifier(), *value });
    std::stable_sort(out.begin(), out.end(), [](auto const& a, auto const& b) { return a.second < b.second; });
    return out;
}

bool OsSheetPresentationController::usesDetents() const
{
    auto const& traits = traitCollection();
    bool compactHeight = traits.verticalSizeClass == OsUserInterfaceSizeClass::Compact;
    if (compactHeight)
        return m_edgeAttachedInCompactHeight;
    return traits.horizontalSizeClass == OsUserInterfaceSizeClass::Compact;
}

std::optional<double> OsSheetPresentationController::selectedHeight() const
{
    if (m_dragHeight)
        return m_dragHeight;
    auto detents = resolvedDetents();
    if (detents.empty())
        return std::nullopt;
    if (m_selected) {
        for (auto const& [identifier, value] : detents)
            if (identifier == *m_selected)
                return value;
    }
    return detents.front().second;
}

OsRect OsSheetPresentationController::frameOfPresentedViewInContainerView() const
{
    using namespace OsSheetPresentationControllerDetail;
    OsRect container = containerBounds();
    auto presented = presentedViewController();
    OsSize preferred = presented ? presented->preferredContentSize() : OsSize {};
    if (!usesDetents()) {
        if (m_dragHeight) {
            // A card dragged down follows the finger.
            OsRect card = OsViewController::standardFrameForPresentation(presentationStyle(), container, preferred);
            card.origin.y += std::max(0.0, card.height() - *m_dragHeight);
            return card;
        }
        return OsViewController::standardFrameForPresentation(presentationStyle(), container, preferred);
    }
    double height = selectedHeight().value_or(resolutionContext().maximumDetentValue);
    double width = container.width();
    if (traitCollection().horizontalSizeClass != OsUserInterfaceSizeClass::Compact) {
        // Edge-attached in a compact height.
        width = m_widthFollowsPreferredContentSize && preferred.width > 0 ? std::min(preferred.width, container.width())
                                                                            : std::min(pageSheetWidth, container.width());
    }
    return OsRect(container.minX() + (container.width() - width) / 2, container.maxY() - height, width, height);
}

std::shared_ptr<OsView> OsSheetPresentationController::grabberView() const
{
    return m_grabber;
}

std::shared_ptr<OsView> OsSheetPresentationController::dimmingView() const
{
    return m_dimming;
}

void OsSheetPresentationController::presentationTransitionDidEnd(bool completed)
{
    using namespace OsSheetPresentationControllerDetail;
    auto container = containerView();
    auto view = presentedView();
    if (!completed || !container || !view)
        return;
    std::weak_ptr<OsSheetPresentationController> weak = sharedAs<OsSheetPresentationController>();
    m_dimming = OsDismissalView::create(container->bounds(), [weak] {
        if (auto self = weak.lock())
            self->attemptInteractiveDismissal();
    });
    m_dimming->setBackgroundColor(OsColor::blackColor().withAlphaComponent(0.3));
    container->insertSubviewBelowSubview(m_dimming, view);
    m_grabber = OsView::create(OsRect({ 0, 0 }, grabberSize));
    m_grabber->setBackgroundColor(OsColor::systemGrayColor());
    m_grabber->layer()->setCornerRadius(grabberSize.height / 2);
    m_grabber->setAccessibilityLabel("Sheet Grabber");
    m_grabber->setIsAccessibilityElement(true);
    container->insertSubviewAboveSubview(m_grabber, view);
    m_pan = OsPanGestureRecognizer::create([weak](OsGestureRecognizer&) {
        if (auto self = weak.lock())
            self->handlePan();
    });
    m_pan->setDelegate(verticalDrags());
    view->addGestureRecognizer(m_pan);
    applyState(false);
}

void OsSheetPresentationController::dismissalTransitionWillBegin()
{
    m_dragHeight.reset();
}

void OsSheetPresentationController::dismissalTransitionDidEnd(bool completed)
{
    if (!completed)
        return;
    if (m_dimming)
        m_dimming->removeFromSuperview();
    if (m_grabber)
        m_grabber->removeFromSuperview();
    if (m_pan) {
        if (auto view = m_pan->view())
            view->removeGestureRecognizer(m_pan);
    }
    m_dimming.reset();
    m_grabber.reset();
    m_pan.reset();
}

void OsSheetPresentationController::applyState(bool animated)
{
    auto view = presentedView();
    auto container = containerView();
    if (!isPresenting() || !view || !container || view->superview() != container)
        return;
    OsRect frame = frameOfPresentedViewInContainerView();
    bool dimmed = true;
    if (usesDetents() && m_largestUndimmed) {
        for (auto const& [identifier, value] : resolvedDetents())
            if (identifier == *m_largestUndimmed)
                dimmed = frame.height() > value + 0.5;
    }
    auto apply = [&, frame, dimmed] {
        view->setFrame(frame);
        view->layer()->setCornerRadius(m_preferredCornerRadius);
        if (m_grabber) {
            m_grabber->setHidden(!m_prefersGrabberVisible);
            m_grabber->setFrame(OsRect(frame.midX() - grabberSize.width / 2, frame.minY() + 5, grabberSize.width, grabberSize.height));
        }
        if (m_dimming) {
            // Undimmed, the presenter stays usable: the dimming view takes
            // no touches.
            m_dimming->setAlpha(dimmed ? 1 : 0);
            m_dimming->setUserInteractionEnabled(dimmed);
        }
    };
    if (animated)
        OsView::animateWithDuration(0.3, apply);
    else
        apply();
}

void OsSheetPresentationController::handlePan()
{
    using namespace OsSheetPresentationControllerDetail;
    auto keepAlive = sharedAs<OsSheetPresentationController>();
    auto view = presentedView();
    if (!m_pan || !view)
        return;
    switch (m_pan->state()) {
    case OsGestureRecognizerState::Began:
        m_dragStartHeight = frameOfPresentedViewInContainerView().height();
        [[fallthrough]];
    case OsGestureRecognizerState::Changed: {
        double translation = m_pan->translationInView(nullptr).y;
        double maximum = resolutionContext().maximumDetentValue;
        double height = m_dragStartHeight - translation;
        // Beyond the tallest detent the sheet follows at a third.
        if (height > maximum)
            height = maximum + (height - maximum) / 3;
        m_dragHeight = std::max(0.0, height);
        applyState(false);
        break;
    }
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled: {
        double height = m_dragHeight.value_or(m_dragStartHeight);
        double velocity = m_pan->state() == OsGestureRecognizerState::Ended ? m_pan->velocityInView(nullptr).y : 0;
        m_dragHeight.reset();
        // Where the sheet would come to rest, a fifth of a second on.
        double projected = height - velocity * 0.2;
        auto detents = usesDetents() ? resolvedDetents() : std::vector<std::pair<OsSheetPresentationControllerDetentIdentifier, double>> {};
        double smallest = detents.empty() ? m_dragStartHeight : detents.front().second;
        bool wantsDismissal = projected < smallest / 2 || (velocity > dismissVelocity && height < smallest);
        if (wantsDismissal && attemptInteractiveDismissal())
            return;
        if (!detents.empty() && !wantsDismissal) {
            auto nearest = detents.front();
            for (auto const& detent : detents)
                if (std::abs(detent.second - projected) < std::abs(nearest.second - projected))
                    nearest = detent;
            // The detent it rested at before: the selected one, else the
            // smallest.
            auto before = detents.front().first;
            if (m_selected && std::any_of(detents.begin(), detents.end(), [&](auto const& d) { return d.first == *m_selected; }))
                before = *m_selected;
            if (before != nearest.first) {
                m_selected = nearest.first;
                applyState(true);
                if (auto delegate = std::dynamic_pointer_cast<OsSheetPresentationControllerDelegate>(this->delegate()))
                    delegate->sheetPresentationControllerDidChangeSelectedDetentIdentifier(*this);
                return;
            }
        }
        applyState(true);
        break;
    }
    default:
        break;
    }
}
