#include "OsPageViewController.h"

#include "OsAccessibilitySettings.h"
#include "OsClock.h"
#include "OsDispatch.h"
#include "OsPanGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsTimingParameters.h"
#include "OsView.h"
#include "OsViewPropertyAnimator.h"
#include "OsWindow.h"

#include <cmath>
#include <utility>

std::shared_ptr<OsPageViewController> OsPageViewController::create(OsPageViewControllerTransitionStyle style, OsPageViewControllerNavigationOrientation orientation,
    OsPageViewControllerSpineLocation spineLocation, double interPageSpacing)
{
    auto controller = std::shared_ptr<OsPageViewController>(new OsPageViewController);
    controller->configure(style, orientation, spineLocation, interPageSpacing);
    return controller;
}

void OsPageViewController::configure(OsPageViewControllerTransitionStyle style, OsPageViewControllerNavigationOrientation orientation,
    OsPageViewControllerSpineLocation spineLocation, double interPageSpacing)
{
    m_style = style;
    m_orientation = orientation;
    m_spineLocation = style == OsPageViewControllerTransitionStyle::PageCurl ? spineLocation : OsPageViewControllerSpineLocation::None;
    m_doubleSided = spineLocation == OsPageViewControllerSpineLocation::Mid;
    m_interPageSpacing = interPageSpacing;
}

void OsPageViewController::setSpineLocation(OsPageViewControllerSpineLocation spineLocation)
{
    if (m_style == OsPageViewControllerTransitionStyle::PageCurl)
        m_spineLocation = spineLocation;
}

void OsPageViewController::invalidateCurlState()
{
    if (m_transitioning)
        finishTurn(false, m_interactive, {});
}

std::vector<std::shared_ptr<OsViewController>> OsPageViewController::incomingViewControllers(OsPageViewControllerNavigationDirection direction)
{
    auto next = neighbour(direction);
    if (!next)
        return {};
    if (m_doubleSided && m_spineLocation == OsPageViewControllerSpineLocation::Mid) {
        auto source = m_dataSource.lock();
        auto second = source ? (direction == OsPageViewControllerNavigationDirection::Forward
                                       ? source->pageViewControllerViewControllerAfterViewController(*this, *next)
                                       : source->pageViewControllerViewControllerBeforeViewController(*this, *next))
                             : nullptr;
        if (second)
            return direction == OsPageViewControllerNavigationDirection::Forward ? std::vector { next, second } : std::vector { second, next };
    }
    return { next };
}

void OsPageViewController::turnToViewControllers(std::vector<std::shared_ptr<OsViewController>> controllers,
    OsPageViewControllerNavigationDirection direction)
{
    loadViewIfNeeded();
    if (m_transitioning)
        finishTurn(false, m_interactive, {});
    m_pending = std::move(controllers);
    m_direction = direction;
    m_transitioning = true;
    m_interactive = false;
    m_progress = 0;
    if (auto delegate = m_delegate.lock())
        delegate->pageViewControllerWillTransitionToViewControllers(*this, m_pending);
    m_notifyProgrammatic = true;
    finishTurn(true, false, {});
}

void OsPageViewController::loadView()
{
    setView(OsView::create(OsRect(0, 0, 320, 480)));
}

void OsPageViewController::viewDidLoad()
{
    std::weak_ptr<OsPageViewController> weak = sharedAs<OsPageViewController>();
    m_pan = OsPanGestureRecognizer::create([weak](OsGestureRecognizer&) {
        if (auto self = weak.lock())
            self->handlePan();
    });
    m_pan->setMaximumNumberOfTouches(1);
    view()->addGestureRecognizer(m_pan);
    if (m_style == OsPageViewControllerTransitionStyle::PageCurl) {
        m_tap = OsTapGestureRecognizer::create([weak](OsGestureRecognizer&) {
            if (auto self = weak.lock())
                self->handleTap();
        });
        view()->addGestureRecognizer(m_tap);
    }
}

std::vector<std::shared_ptr<OsGestureRecognizer>> OsPageViewController::gestureRecognizers() const
{
    std::vector<std::shared_ptr<OsGestureRecognizer>> out;
    if (m_pan)
        out.push_back(m_pan);
    if (m_tap)
        out.push_back(m_tap);
    return out;
}

bool OsPageViewController::isRightToLeft() const
{
    auto window = viewIfLoaded() ? viewIfLoaded()->window() : nullptr;
    return window && window->isRightToLeft();
}

bool OsPageViewController::drawsCrossFade() const
{
    return m_transitioning && OsAccessibilitySettings::isReduceMotionEnabled();
}

double OsPageViewController::transitionProgress() const
{
    return m_transitioning ? m_progress : 0;
}

void OsPageViewController::show(std::vector<std::shared_ptr<OsViewController>> const& controllers)
{
    auto container = view();
    for (auto& old : m_viewControllers) {
        if (std::find(controllers.begin(), controllers.end(), old) != controllers.end())
            continue;
        old->willMoveToParentViewController(nullptr);
        if (auto v = old->viewIfLoaded())
            v->removeFromSuperview();
        old->removeFromParentViewController();
    }
    OsRect bounds = container->bounds();
    size_t count = controllers.size();
    for (size_t i = 0; i < count; ++i) {
        auto const& vc = controllers[i];
        if (vc->parentViewController().get() != this)
            addChildViewController(vc);
        auto v = vc->view();
        double width = count > 1 ? bounds.width() / double(count) : bounds.width();
        v->setFrame(OsRect(bounds.minX() + width * double(i), bounds.minY(), width, bounds.height()));
        v->setAutoresizingMask(OsViewAutoresizingFlexibleWidth | OsViewAutoresizingFlexibleHeight);
        if (v->superview() != container)
            container->addSubview(v);
        vc->didMoveToParentViewController(sharedAs<OsViewController>());
    }
    m_viewControllers = controllers;
}

void OsPageViewController::setViewControllers(std::vector<std::shared_ptr<OsViewController>> controllers, OsPageViewControllerNavigationDirection direction,
    bool animated, std::function<void(bool)> completion)
{
    loadViewIfNeeded();
    if (m_transitioning) {
        // A turn under way ends where it stands before the new pages come.
        finishTurn(false, m_interactive, {});
    }
    if (!animated || !OsView::areAnimationsEnabled() || m_viewControllers.empty()) {
        show(controllers);
        if (completion)
            OsDispatchQueue::main()->async([completion = std::move(completion)] { completion(true); });
        return;
    }
    m_pending = std::move(controllers);
    m_direction = direction;
    m_transitioning = true;
    m_interactive = false;
    m_progress = 0;
    finishTurn(true, false, std::move(completion));
}

std::shared_ptr<OsViewController> OsPageViewController::neighbour(OsPageViewControllerNavigationDirection direction)
{
    auto source = m_dataSource.lock();
    if (!source || m_viewControllers.empty())
        return nullptr;
    auto keepAlive = sharedAs<OsPageViewController>();
    if (direction == OsPageViewControllerNavigationDirection::Forward)
        return source->pageViewControllerViewControllerAfterViewController(*this, *m_viewControllers.back());
    return source->pageViewControllerViewControllerBeforeViewController(*this, *m_viewControllers.front());
}

void OsPageViewController::beginInteractiveTurn(OsPageViewControllerNavigationDirection direction)
{
    auto next = neighbour(direction);
    if (!next)
        return;
    m_pending = { next };
    if (m_doubleSided && m_spineLocation == OsPageViewControllerSpineLocation::Mid) {
        // Two pages turn at once: the one after (or before) the neighbour too.
        auto source = m_dataSource.lock();
        auto second = source ? (direction == OsPageViewControllerNavigationDirection::Forward
                                       ? source->pageViewControllerViewControllerAfterViewController(*this, *next)
                                       : source->pageViewControllerViewControllerBeforeViewController(*this, *next))
                             : nullptr;
        if (second)
            m_pending = direction == OsPageViewControllerNavigationDirection::Forward ? std::vector { next, second } : std::vector { second, next };
    }
    m_direction = direction;
    m_transitioning = true;
    m_interactive = true;
    m_progress = 0;
    if (auto delegate = m_delegate.lock())
        delegate->pageViewControllerWillTransitionToViewControllers(*this, m_pending);
}

void OsPageViewController::handlePan()
{
    auto keepAlive = sharedAs<OsPageViewController>();
    bool horizontal = m_orientation == OsPageViewControllerNavigationOrientation::Horizontal;
    OsPoint t = m_pan->translationInView(view().get());
    double along = horizontal ? t.x : t.y;
    if (horizontal && isRightToLeft())
        along = -along;
    double length = horizontal ? view()->bounds().width() : view()->bounds().height();
    switch (m_pan->state()) {
    case OsGestureRecognizerState::Began:
        if (m_transitioning)
            return;
        {
            auto direction = along < 0 ? OsPageViewControllerNavigationDirection::Forward : OsPageViewControllerNavigationDirection::Reverse;
            if (!canNavigateInDirection(direction))
                return;
            beginInteractiveTurn(direction);
        }
        [[fallthrough]];
    case OsGestureRecognizerState::Changed:
        if (m_transitioning && m_interactive) {
            double signedProgress = m_direction == OsPageViewControllerNavigationDirection::Forward ? -along : along;
            m_progress = std::clamp(length > 0 ? signedProgress / length : 0, 0.0, 1.0);
        }
        break;
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled: {
        if (!m_transitioning || !m_interactive)
            return;
        OsPoint v = m_pan->velocityInView(view().get());
        double velocity = horizontal ? v.x : v.y;
        if (horizontal && isRightToLeft())
            velocity = -velocity;
        double towards = m_direction == OsPageViewControllerNavigationDirection::Forward ? -velocity : velocity;
        bool commit = m_pan->state() == OsGestureRecognizerState::Ended && (m_progress > 0.5 || towards > flickVelocity);
        if (towards < -flickVelocity)
            commit = false;
        finishTurn(commit, true, {});
        break;
    }
    default:
        break;
    }
}

void OsPageViewController::handleTap()
{
    if (m_transitioning)
        return;
    bool horizontal = m_orientation == OsPageViewControllerNavigationOrientation::Horizontal;
    OsPoint p = m_tap->locationInView(view().get());
    OsRect b = view()->bounds();
    double along = horizontal ? (p.x - b.minX()) / b.width() : (p.y - b.minY()) / b.height();
    if (horizontal && isRightToLeft())
        along = 1 - along;
    // The outer fifths of the page turn it.
    OsPageViewControllerNavigationDirection direction;
    if (along > 0.8)
        direction = OsPageViewControllerNavigationDirection::Forward;
    else if (along < 0.2)
        direction = OsPageViewControllerNavigationDirection::Reverse;
    else
        return;
    direction = validateTapDirection(direction);
    if (!canNavigateInDirection(direction))
        return;
    beginInteractiveTurn(direction);
    if (m_transitioning) {
        m_tapTurn = true;
        finishTurn(true, true, {});
    }
}

void OsPageViewController::finishTurn(bool commit, bool interactive, std::function<void(bool)> completion)
{
    auto keepAlive = sharedAs<OsPageViewController>();
    if (m_animation) {
        m_animation->invalidate();
        m_animation.reset();
    }
    double from = m_progress;
    double to = commit ? 1 : 0;
    bool fingerTurn = interactive && !std::exchange(m_tapTurn, false);
    double duration = turnAnimationDuration(fingerTurn, turnDuration * std::abs(to - from));
    bool notify = interactive || std::exchange(m_notifyProgrammatic, false);
    auto begin = OsClock::now();
    auto previous = m_viewControllers;
    auto settle = [this, keepAlive, commit, notify, previous, completion = std::move(completion)](bool finished) mutable {
        m_animation.reset();
        m_transitioning = false;
        m_interactive = false;
        m_progress = 0;
        if (commit && !m_pending.empty())
            show(m_pending);
        m_pending.clear();
        if (notify)
            if (auto delegate = m_delegate.lock())
                delegate->pageViewControllerDidFinishAnimating(*this, finished, previous, commit);
        if (completion) {
            auto once = std::move(completion);
            completion = nullptr;
            once(finished);
        }
    };
    if (duration <= 0 || !OsView::areAnimationsEnabled()) {
        settle(true);
        return;
    }
    auto curve = OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseOut);
    auto state = std::make_shared<std::function<void(bool)>>(std::move(settle));
    std::weak_ptr<OsPageViewController> weak = sharedAs<OsPageViewController>();
    m_animation = OsDisplayLink::create([weak, from, to, begin, duration, curve, state](OsDisplayLink& link) {
        auto self = weak.lock();
        if (!self) {
            link.invalidate();
            return;
        }
        double t = std::min(1.0, OsToSeconds(OsClock::now() - begin) / duration);
        self->m_progress = from + (to - from) * curve.progressAt(t);
        // A page controller taken off the screen ends its turn at once.
        bool gone = !self->viewIfLoaded() || !self->viewIfLoaded()->window();
        if (t >= 1 || gone) {
            link.invalidate();
            auto done = std::move(*state);
            *state = nullptr;
            if (done)
                done(!gone);
        }
    });
    m_animation->addToRunLoop();
}
