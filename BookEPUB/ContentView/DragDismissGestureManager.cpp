#include "DragDismissGestureManager.h"

#include "OsPanGestureRecognizer.h"
#include "OsScreen.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsView.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<DragDismissGestureManager> DragDismissGestureManager::create()
{
    return std::shared_ptr<DragDismissGestureManager>(new DragDismissGestureManager);
}

bool DragDismissGestureManager::enableSwipeToDismiss() const
{
    auto delegate = this->delegate();
    return !delegate || delegate->enableSwipeToDismiss();
}

bool DragDismissGestureManager::enablePullToDismiss() const
{
    auto delegate = this->delegate();
    return !delegate || delegate->enablePullToDismiss();
}

bool DragDismissGestureManager::gesturesAllowed() const
{
    auto delegate = this->delegate();
    return !delegate || delegate->allowsDismissGesture();
}

std::shared_ptr<OsSwipeGestureRecognizer> DragDismissGestureManager::swipeGesture()
{
    if (!enableSwipeToDismiss())
        return nullptr;
    if (!m_swipeGesture) {
        m_swipeGesture = OsSwipeGestureRecognizer::create([weak = weakAs<DragDismissGestureManager>()](OsGestureRecognizer& recognizer) {
            if (auto self = weak.lock())
                self->swipeToDismiss(recognizer);
        });
        m_swipeGesture->setDirection(OsSwipeGestureRecognizerDirectionDown);
        m_swipeGesture->setDelegate(weakAs<DragDismissGestureManager>());
    }
    return m_swipeGesture;
}

std::shared_ptr<OsPanGestureRecognizer> DragDismissGestureManager::panGesture()
{
    if (!enablePullToDismiss())
        return nullptr;
    if (!m_panGesture) {
        m_panGesture = OsPanGestureRecognizer::create([weak = weakAs<DragDismissGestureManager>()](OsGestureRecognizer& recognizer) {
            if (auto self = weak.lock())
                self->dragToDismiss(recognizer);
        });
        m_panGesture->setMaximumNumberOfTouches(1);
        m_panGesture->setDelegate(weakAs<DragDismissGestureManager>());
    }
    return m_panGesture;
}

std::optional<bool> DragDismissGestureManager::gestureRecognizerShouldReceiveTouch(OsGestureRecognizer& recognizer, OsTouch&)
{
    if (&recognizer == m_panGesture.get() || &recognizer == m_swipeGesture.get())
        return gesturesAllowed();
    return true;
}

void DragDismissGestureManager::swipeToDismiss(OsGestureRecognizer& recognizer)
{
    if (!gesturesAllowed())
        return;
    auto swipe = dynamic_cast<OsSwipeGestureRecognizer*>(&recognizer);
    if (!swipe || !(swipe->direction() & OsSwipeGestureRecognizerDirectionDown))
        return;
    if (auto delegate = this->delegate())
        delegate->dragDismissGestureDidSwipeToDismiss(*this);
}

OsAffineTransform DragDismissGestureManager::pullTransform(OsPoint translation, double screenHeight)
{
    double remaining = screenHeight - translation.y;
    // The view lags further behind the finger the further it is pulled, and
    // shrinks with it, never below 65 %.
    double follow = remaining <= 0 || screenHeight <= 0 ? 0 : std::min(1.0, remaining / screenHeight);
    double scale = std::max(follow, 0.65);
    return OsAffineTransform::translation(translation.x, translation.y * follow).scaledBy(scale, scale);
}

void DragDismissGestureManager::springTransform(std::shared_ptr<OsView> const& view, OsAffineTransform transform,
    std::function<void(bool)> completion)
{
    OsView::animateWithDuration(0.5, 0, 0.7, 1.0, OsViewAnimationOptions {}, [view, transform] { view->setTransform(transform); },
        std::move(completion));
}

void DragDismissGestureManager::dragToDismiss(OsGestureRecognizer& recognizer)
{
    if (!gesturesAllowed())
        return;
    auto pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    auto delegate = this->delegate();
    std::shared_ptr<OsView> target = delegate ? delegate->viewToTranslate() : nullptr;
    if (!target)
        target = recognizer.view();
    if (!target)
        return;
    switch (recognizer.state()) {
    case OsGestureRecognizerState::Changed: {
        auto translation = pan->translationInView(target.get());
        if (!(translation.y > 0 && std::abs(translation.x) < std::abs(translation.y)))
            return;
        m_closePanningTranslation = translation;
        if (delegate)
            delegate->dragDismissGestureDidTranslateToPoint(*this, translation);
        auto screen = OsScreen::mainScreen();
        springTransform(target, pullTransform(translation, screen ? screen->bounds().size.height : 0), {});
        return;
    }
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled: {
        if (!m_closePanningTranslation)
            return;
        if (m_closePanningTranslation->y < pullToDismissDistance) {
            springTransform(target, OsAffineTransform::identity(), [self = sharedAs<DragDismissGestureManager>()](bool) {
                self->m_closePanningTranslation.reset();
                if (auto delegate = self->delegate())
                    delegate->dragDismissGestureDidCancelPanToDismiss(*self);
            });
            return;
        }
        if (delegate)
            delegate->dragDismissGestureDidPanToDismiss(*this);
        m_closePanningTranslation.reset();
        return;
    }
    default:
        return;
    }
}
