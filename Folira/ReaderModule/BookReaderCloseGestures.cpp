#include "BookReaderCloseGestures.h"

#include "BookAssetPresenter.h"
#include "BookContentViewController.h"
#include "BookReaderActionTarget.h"
#include "BookReaderLayoutController.h"
#include "EndOfBookExperienceController.h"
#include "OsLayer.h"
#include "OsPanGestureRecognizer.h"
#include "OsScreen.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "PLAssetViewController.h"

#include <algorithm>
#include <cmath>

namespace {
// The platform's ultra-thin material, fixed dark whatever the appearance.
OsMaterial ultraThinDarkMaterial()
{
    auto material = OsMaterial::forStyle(OsBlurEffectStyle::SystemUltraThinMaterial);
    material.tint = OsColor::colorWithWhite(0.1, 0.35);
    return material;
}
}

std::shared_ptr<BookReaderCloseGestures> BookReaderCloseGestures::create(BookReaderCloseGestureContext context)
{
    auto gestures = std::shared_ptr<BookReaderCloseGestures>(new BookReaderCloseGestures);
    gestures->m_context = std::move(context);
    gestures->m_userDidFirstSwipeToClose = OsUserDefaults::standardUserDefaults()->boolForKey(userDidFirstSwipeToCloseKey);
    std::weak_ptr<BookReaderCloseGestures> weak = gestures;
    gestures->m_panDismissGesture = OsPanGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->dragToDismiss(recognizer);
    });
    gestures->m_panDismissGesture->setMaximumNumberOfTouches(1);
    // Continuous scrolling input may pull the book down too.
    gestures->m_panDismissGesture->setAllowsScrollEvents(true);
    gestures->m_panDismissGesture->setDelegate(weak);
    gestures->m_swipeDismissGesture = OsSwipeGestureRecognizer::create([weak](OsGestureRecognizer& recognizer) {
        if (auto self = weak.lock())
            self->swipeToDismiss(recognizer);
    });
    gestures->m_swipeDismissGesture->setDirection(OsSwipeGestureRecognizerDirectionDown);
    gestures->m_swipeDismissGesture->setDelegate(weak);
    return gestures;
}

void BookReaderCloseGestures::setViews(std::shared_ptr<OsView> const& containerView, std::shared_ptr<OsView> const& readerView,
    std::shared_ptr<OsView> const& blurView)
{
    m_containerView = containerView;
    m_readerView = readerView;
    m_blurView = blurView;
}

bool BookReaderCloseGestures::closePermitted() const
{
    if (m_context.isPageMovementIdle && !m_context.isPageMovementIdle())
        return false;
    // A sample closes this way in scroll mode too.
    if (m_context.isScrollLayoutMode && m_context.isScrollLayoutMode() && !m_context.isSample)
        return false;
    return true;
}

bool BookReaderCloseGestures::isHostedForSnapshotting() const
{
    auto presenter = m_context.presenter.lock();
    auto delegate = presenter ? presenter->bookAssetViewController().assetViewControllerDelegate() : nullptr;
    return delegate && delegate->isHostedForSnapshotting();
}

bool BookReaderCloseGestures::insideDisallowedRect(OsPoint point) const
{
    if (!m_context.disallowedRects)
        return false;
    auto rects = m_context.disallowedRects();
    return std::any_of(rects.begin(), rects.end(), [&](OsRect const& rect) { return rect.contains(point); });
}

void BookReaderCloseGestures::recordClosingAndAskShell()
{
    auto presenter = m_context.presenter.lock();
    if (!presenter)
        return;
    if (auto endOfBook = presenter->endOfBookExperienceController())
        endOfBook->recordBookClosing();
    auto& reader = presenter->bookAssetViewController();
    if (auto delegate = reader.assetViewControllerDelegate())
        delegate->assetViewControllerWillHideAnimated(reader, true, false, std::nullopt);
}

void BookReaderCloseGestures::requestClose()
{
    if (!closePermitted())
        return;
    recordClosingAndAskShell();
}

bool BookReaderCloseGestures::accessibilityPerformEscape()
{
    if (m_context.isReadingSettingsShown && m_context.isReadingSettingsShown())
        return false;
    requestClose();
    return true;
}

void BookReaderCloseGestures::swipeToDismiss(OsGestureRecognizer& recognizer)
{
    auto swipe = dynamic_cast<OsSwipeGestureRecognizer*>(&recognizer);
    if (swipe && (swipe->direction() & OsSwipeGestureRecognizerDirectionDown))
        requestClose();
}

OsAffineTransform BookReaderCloseGestures::dragTransform(OsPoint translation, double screenHeight)
{
    double follow = screenHeight > 0 ? std::min(std::max(screenHeight - translation.y, 0.0) / screenHeight, 1.0) : 0;
    double scale = std::max(follow, minimumScale);
    return OsAffineTransform::translation(translation.x, follow * translation.y).scaledBy(scale, scale);
}

void BookReaderCloseGestures::spring(OsAffineTransform transform, std::function<void(bool)> completion)
{
    auto reader = m_readerView.lock();
    if (!reader) {
        if (completion)
            completion(true);
        return;
    }
    OsView::animateWithDuration(0.5, 0, 0.7, 1, OsViewAnimationOptions {}, [reader, transform] { reader->setTransform(transform); },
        std::move(completion));
}

void BookReaderCloseGestures::dragToDismiss(OsGestureRecognizer& recognizer)
{
    auto pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    auto container = m_containerView.lock();
    handleDrag(recognizer.state(), pan->translationInView(container.get()));
}

void BookReaderCloseGestures::handleDrag(OsGestureRecognizerState state, OsPoint translation)
{
    if (!closePermitted())
        return;
    auto layout = m_context.layoutController.lock();
    auto presenter = m_context.presenter.lock();
    auto delegate = presenter ? presenter->bookAssetViewController().assetViewControllerDelegate() : nullptr;
    switch (state) {
    case OsGestureRecognizerState::Changed: {
        if (!(translation.y > 0 && directionRatio * std::abs(translation.x) < std::abs(translation.y)))
            return;
        m_closePanningTranslation = translation;
        if (layout && !layout->closeBookInteracting()) {
            layout->setCloseBookInteracting(true);
            if (delegate)
                delegate->assetViewControllerAttemptClose(presenter->bookAssetViewController(), true);
        }
        double radius = m_context.displayCornerRadius ? m_context.displayCornerRadius() : 0;
        if (auto reader = m_readerView.lock()) {
            reader->layer()->setCornerCurve(OsCornerCurve::Continuous);
            reader->layer()->setCornerRadius(radius > 0 ? radius : defaultCornerRadius);
        }
        if (auto blur = m_blurView.lock())
            blur->layer()->setBackdropMaterial(ultraThinDarkMaterial());
        auto screen = OsScreen::mainScreen();
        spring(dragTransform(translation, screen ? screen->bounds().size.height : 0), {});
        return;
    }
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled: {
        if (!m_closePanningTranslation)
            return;
        if (m_closePanningTranslation->y >= closeDistance) {
            recordClosingAndAskShell();
            m_closePanningTranslation.reset();
            if (layout && layout->closeBookInteracting())
                layout->setCloseBookInteracting(false);
            if (!m_userDidFirstSwipeToClose) {
                OsUserDefaults::standardUserDefaults()->setBool(true, userDidFirstSwipeToCloseKey);
                m_userDidFirstSwipeToClose = true;
            }
            return;
        }
        spring(OsAffineTransform::identity(), [weak = weakAs<BookReaderCloseGestures>()](bool) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_closePanningTranslation.reset();
            auto layout = self->m_context.layoutController.lock();
            if (layout && layout->closeBookInteracting())
                layout->setCloseBookInteracting(false);
            if (auto reader = self->m_readerView.lock())
                reader->layer()->setCornerRadius(0);
            if (auto blur = self->m_blurView.lock())
                blur->layer()->setBackdropMaterial(std::nullopt);
            auto presenter = self->m_context.presenter.lock();
            auto delegate = presenter ? presenter->bookAssetViewController().assetViewControllerDelegate() : nullptr;
            if (delegate)
                delegate->assetViewControllerCancelledClose(presenter->bookAssetViewController(), true);
        });
        return;
    }
    default:
        return;
    }
}

std::optional<bool> BookReaderCloseGestures::gestureRecognizerShouldReceiveTouch(OsGestureRecognizer& recognizer, OsTouch& touch)
{
    if (&recognizer != m_panDismissGesture.get() && &recognizer != m_swipeDismissGesture.get())
        return true;
    auto container = m_containerView.lock();
    return !insideDisallowedRect(touch.locationInView(container.get()));
}

std::optional<bool> BookReaderCloseGestures::gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer)
{
    if (!m_panDismissGesture || &recognizer != m_panDismissGesture.get())
        return true;
    auto view = recognizer.view();
    if (!BookContentViewController::treatVelocityAsDownwardCloseSwipe(m_panDismissGesture->velocityInView(view.get())))
        return false;
    auto container = m_containerView.lock();
    return !insideDisallowedRect(recognizer.locationInView(container.get()));
}

std::vector<std::shared_ptr<OsKeyCommand>> BookReaderCloseGestures::keyCommands(std::vector<std::shared_ptr<OsKeyCommand>> base) const
{
    if (isHostedForSnapshotting())
        return {};
    if (auto target = m_context.actionTarget.lock()) {
        auto own = target->keyCommands();
        base.insert(base.end(), own.begin(), own.end());
    }
    return base;
}

std::shared_ptr<OsResponder> BookReaderCloseGestures::targetForAction(OsSelector const& action, std::shared_ptr<OsObject> const& sender,
    bool containerCanPerform, std::function<std::shared_ptr<OsResponder>()> const& baseTarget) const
{
    if (isHostedForSnapshotting() || containerCanPerform)
        return baseTarget();
    if (auto target = m_context.actionTarget.lock(); target && target->canPerformActionWithSender(action, sender))
        return target;
    return baseTarget();
}
