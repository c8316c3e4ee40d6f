#include "OsWindow.h"

#include "OsApplication.h"
#include "OsDispatch.h"
#include "OsGestureRecognizer.h"
#include "OsLog.h"
#include "OsScreen.h"
#include "OsViewController.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "OsWindowScene.h"

#include <algorithm>

namespace OsWindowDetail {
static std::weak_ptr<OsWindow>& keyWindow()
{
    static std::weak_ptr<OsWindow> window;
    return window;
}
} // namespace OsWindowDetail

std::shared_ptr<OsWindow> OsWindow::create()
{
    return create(OsScreen::mainScreen()->bounds());
}

std::shared_ptr<OsWindow> OsWindow::create(OsRect frame)
{
    return std::shared_ptr<OsWindow>(new OsWindow(frame));
}

std::shared_ptr<OsWindow> OsWindow::createWithWindowScene(std::shared_ptr<OsWindowScene> const& scene)
{
    auto window = create(scene ? scene->coordinateSpaceBounds() : OsScreen::mainScreen()->bounds());
    window->setWindowScene(scene);
    return window;
}

OsWindow::OsWindow(OsRect frame)
    : OsView(frame)
{
    OsView::setHidden(true);
}

OsWindow::~OsWindow()
{
    if (auto scene = m_windowScene.lock())
        scene->removeWindow(this);
}

void OsWindow::setWindowScene(std::shared_ptr<OsWindowScene> const& scene)
{
    auto old = m_windowScene.lock();
    if (old == scene)
        return;
    if (old)
        old->removeWindow(this);
    m_windowScene = scene;
    if (scene) {
        scene->addWindow(sharedAs<OsWindow>());
        setFrame(scene->coordinateSpaceBounds());
    }
}

void OsWindow::setRootViewController(std::shared_ptr<OsViewController> viewController)
{
    OS_ASSERT_MAIN_THREAD();
    if (m_rootViewController == viewController)
        return;
    auto old = std::move(m_rootViewController);
    m_rootViewController = viewController;
    if (old) {
        if (auto oldView = old->viewIfLoaded(); oldView && oldView->superview().get() == this)
            oldView->removeFromSuperview();
    }
    if (viewController) {
        auto view = viewController->view();
        view->setFrame(bounds());
        view->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
        insertSubviewAtIndex(view, 0);
    }
}

void OsWindow::transitionToSize(OsSize size)
{
    OS_ASSERT_MAIN_THREAD();
    OsRect old = frame();
    if (!(size.width > 0 && size.height > 0) || size == old.size)
        return;
    auto keepAlive = sharedAs<OsWindow>();
    auto coordinator = OsViewControllerTransitionCoordinator::createForSizeTransition(false);
    if (auto root = m_rootViewController)
        root->viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    setFrame({ old.origin, size });
    layoutIfNeeded();
    coordinator->performAlongsideAnimations();
    coordinator->finish();
}

bool OsWindow::isKeyWindow() const
{
    return OsWindowDetail::keyWindow().lock().get() == this;
}

void OsWindow::makeKeyWindow()
{
    auto self = sharedAs<OsWindow>();
    OsWindowDetail::keyWindow() = self;
    if (auto scene = m_windowScene.lock())
        scene->m_keyWindow = self;
}

void OsWindow::makeKeyAndVisible()
{
    setHidden(false);
    makeKeyWindow();
}

void OsWindow::setHidden(bool hidden)
{
    OS_ASSERT_MAIN_THREAD();
    if (hidden == isHidden())
        return;
    auto keepAlive = sharedAs<OsWindow>();
    forEachOwnedViewController([&](OsViewController& vc) { vc.beginAppearanceTransition(!hidden, false); });
    OsView::setHidden(hidden);
    forEachOwnedViewController([](OsViewController& vc) { vc.endAppearanceTransition(); });
    if (hidden)
        resignKey();
    else
        scheduleLayoutPass();
}

void OsWindow::resignKey()
{
    auto scene = m_windowScene.lock();
    if (scene && scene->m_keyWindow.lock().get() == this) {
        scene->m_keyWindow.reset();
        for (auto& window : scene->windows()) {
            if (window.get() != this && !window->isHidden()) {
                scene->m_keyWindow = window;
                break;
            }
        }
    }
    if (!isKeyWindow())
        return;
    if (scene) {
        if (auto next = scene->m_keyWindow.lock()) {
            OsWindowDetail::keyWindow() = next;
            return;
        }
    }
    OsWindowDetail::keyWindow().reset();
}

std::shared_ptr<OsWindow> OsWindow::keyWindow()
{
    return OsWindowDetail::keyWindow().lock();
}

void OsWindow::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (isKeyWindow())
        out += " key";
}

void OsWindow::enqueueTransition(std::function<void()> start)
{
    if (m_transitioning) {
        m_pendingTransitions.push_back(std::move(start));
        return;
    }
    m_transitioning = true;
    start();
}

void OsWindow::finishTransition()
{
    m_transitioning = false;
    if (m_pendingTransitions.empty())
        return;
    auto next = std::move(m_pendingTransitions.front());
    m_pendingTransitions.pop_front();
    m_transitioning = true;
    next();
}

void OsWindow::scheduleLayoutPass()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    std::weak_ptr<OsWindow> weak = sharedAs<OsWindow>();
    OsDispatchQueue::main()->async([weak] {
        if (auto window = weak.lock()) {
            window->m_layoutScheduled = false;
            window->layoutIfNeeded();
        }
    });
}

// ---- Input ----

std::shared_ptr<OsResponder> OsWindow::nextResponder() const
{
    return OsApplication::sharedApplication();
}

std::shared_ptr<OsWindow> OsWindow::responderWindow() const
{
    return std::const_pointer_cast<OsWindow>(sharedAs<OsWindow>());
}

bool OsWindow::makeFirstResponder(std::shared_ptr<OsResponder> const& responder)
{
    auto current = m_firstResponder.lock();
    if (current == responder)
        return true;
    if (current) {
        if (!current->canResignFirstResponder())
            return false;
        m_firstResponder.reset();
    }
    m_firstResponder = responder;
    return true;
}

std::shared_ptr<OsResponder> OsWindow::responderChainStart()
{
    if (auto first = m_firstResponder.lock()) {
        // A first responder that left the window no longer receives keys.
        if (first->responderWindow().get() == this)
            return first;
        m_firstResponder.reset();
    }
    if (auto top = rootViewController()) {
        while (auto presented = top->presentedViewController())
            top = presented;
        return top;
    }
    return sharedAs<OsResponder>();
}

bool OsWindow::sendActionToChain(std::string const& action, std::shared_ptr<OsObject> const& sender)
{
    return responderChainStart()->tryToPerformAction(action, sender);
}

std::vector<std::shared_ptr<OsKeyCommand>> OsWindow::keyCommandsOfChain()
{
    std::vector<std::shared_ptr<OsKeyCommand>> out;
    for (auto responder = responderChainStart(); responder; responder = responder->nextResponder()) {
        for (auto& command : responder->keyCommands())
            if (command)
                out.push_back(command);
    }
    return out;
}

bool OsWindow::performKeyCommandForKey(OsKey const& key)
{
    auto start = responderChainStart();
    for (auto& command : keyCommandsOfChain()) {
        if (!command->matches(key, m_rightToLeft))
            continue;
        auto target = start->targetForActionWithSender(command->action(), command);
        if (!target)
            continue;
        // Validation answers for this press only: the command object is
        // shared and may be asked again later in another state.
        auto attributes = command->attributes();
        target->validateCommand(*command);
        bool disabled = command->isDisabled();
        command->setAttributes(attributes);
        if (disabled)
            continue;
        auto handler = target->handlerForAction(command->action());
        if (!handler)
            continue;
        handler(command);
        return true;
    }
    return false;
}

void OsWindow::sendEvent(std::shared_ptr<OsEvent> const& event)
{
    OS_ASSERT_MAIN_THREAD();
    if (!event)
        return;
    auto keepAlive = sharedAs<OsWindow>();
    switch (event->type()) {
    case OsEventType::Presses:
        deliverPresses(event);
        break;
    default:
        deliverTouches(event);
        break;
    }
}

void OsWindow::deliverTouches(std::shared_ptr<OsEvent> const& event)
{
    bool isTouches = event->type() == OsEventType::Touches;
    for (auto& touch : event->allTouches()) {
        if (touch->phase() != OsTouchPhase::Began && !(touch->view() == nullptr && !isTouches))
            continue;
        touch->m_window = sharedAs<OsWindow>();
        auto hit = hitTest(convertPointFromView(touch->locationInWindow(), nullptr), event.get());
        touch->m_view = hit;
        touch->m_deliveredToView = bool(hit);
        touch->m_recognizers.clear();
        if (hit) {
            for (auto& recognizer : OsGestureRecognizer::recognizersForTouchInView(*hit, *touch)) {
                bool takes = isTouches || (event->type() == OsEventType::Hover ? recognizer->acceptsHoverEvents() : recognizer->acceptsScrollEvents());
                if (takes)
                    touch->m_recognizers.push_back(recognizer);
            }
        }
    }
    std::vector<std::shared_ptr<OsGestureRecognizer>> active;
    for (auto& touch : event->allTouches()) {
        for (auto& weak : touch->m_recognizers) {
            auto recognizer = weak.lock();
            if (recognizer && std::find(active.begin(), active.end(), recognizer) == active.end())
                active.push_back(recognizer);
        }
    }
    if (!isTouches) {
        for (auto& touch : event->allTouches()) {
            for (auto& recognizer : active) {
                if (event->type() == OsEventType::Hover)
                    recognizer->hoverEvent(*touch, *event);
                else
                    recognizer->scrollEvent(*touch, *event);
            }
        }
        return;
    }
    OsGestureRecognizer::deliverTouchEvent(*event, active);
    // Group the touches by their view, keeping the event's order of views.
    std::vector<std::pair<std::shared_ptr<OsView>, OsTouchSet>> groups;
    for (auto& touch : event->allTouches()) {
        auto view = touch->view();
        if (!view || !touch->m_deliveredToView || touch->m_cancelledForView)
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](auto const& group) { return group.first == view; });
        if (it == groups.end())
            groups.push_back({ view, { touch } });
        else
            it->second.push_back(touch);
    }
    for (auto& [view, touches] : groups) {
        for (auto phase : { OsTouchPhase::Began, OsTouchPhase::Moved, OsTouchPhase::Stationary, OsTouchPhase::Ended, OsTouchPhase::Cancelled }) {
            OsTouchSet inPhase;
            for (auto& touch : touches)
                if (touch->phase() == phase)
                    inPhase.push_back(touch);
            if (inPhase.empty())
                continue;
            switch (phase) {
            case OsTouchPhase::Began:
                view->touchesBegan(inPhase, event.get());
                break;
            case OsTouchPhase::Moved:
                view->touchesMoved(inPhase, event.get());
                break;
            case OsTouchPhase::Stationary:
                break;
            case OsTouchPhase::Ended:
                view->touchesEnded(inPhase, event.get());
                break;
            case OsTouchPhase::Cancelled:
                view->touchesCancelled(inPhase, event.get());
                break;
            }
        }
    }
}

void OsWindow::deliverPresses(std::shared_ptr<OsEvent> const& event)
{
    std::erase_if(m_consumedPresses, [](auto const& weak) { return weak.expired(); });
    auto isConsumed = [&](std::shared_ptr<OsPress> const& press) {
        return std::any_of(m_consumedPresses.begin(), m_consumedPresses.end(), [&](auto const& weak) { return weak.lock() == press; });
    };
    OsPressSet began, changed, ended, cancelled;
    for (auto& press : event->allPresses()) {
        if (press->phase() == OsPressPhase::Began && performKeyCommandForKey(press->key())) {
            m_consumedPresses.push_back(press);
            continue;
        }
        if (isConsumed(press))
            continue;
        switch (press->phase()) {
        case OsPressPhase::Began:
            began.push_back(press);
            break;
        case OsPressPhase::Changed:
        case OsPressPhase::Stationary:
            changed.push_back(press);
            break;
        case OsPressPhase::Ended:
            ended.push_back(press);
            break;
        case OsPressPhase::Cancelled:
            cancelled.push_back(press);
            break;
        }
    }
    auto start = responderChainStart();
    if (!began.empty())
        start->pressesBegan(began, event.get());
    if (!changed.empty())
        start->pressesChanged(changed, event.get());
    if (!ended.empty())
        start->pressesEnded(ended, event.get());
    if (!cancelled.empty())
        start->pressesCancelled(cancelled, event.get());
}
