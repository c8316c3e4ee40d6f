// The content view controller's gestures (swipes, the page drag, unhandled
// taps, the double tap) and its accessibility and responder answers.

#include "BookContentViewController.h"

#include "BookContentHostView.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentViewEventHandling.h"
#include "LocationProviding.h"
#include "OsBezierPath.h"
#include "OsControl.h"
#include "OsImageView.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "OsLayoutConstraint.h"
#include "OsLongPressGestureRecognizer.h"
#include "OsPanGestureRecognizer.h"
#include "OsSwipeGestureRecognizer.h"
#include "OsTapGestureRecognizer.h"
#include "OsWebView.h"
#include "ReadingSettingsProviding.h"

#include <algorithm>
#include <cmath>

namespace {

// The increment and decrement of the page-number labels made adjustable,
// keyed by label; a label that is gone drops out on the next look-up.
struct BCVCAdjustableActions {
    std::weak_ptr<OsView> label;
    std::function<void()> increment;
    std::function<void()> decrement;
};

std::vector<BCVCAdjustableActions>& bcvcAdjustableActions()
{
    static std::vector<BCVCAdjustableActions> actions;
    return actions;
}

bool bcvcIsSwipe(OsGestureRecognizer const& recognizer) { return dynamic_cast<OsSwipeGestureRecognizer const*>(&recognizer); }
bool bcvcIsTap(OsGestureRecognizer const& recognizer) { return dynamic_cast<OsTapGestureRecognizer const*>(&recognizer); }

// The tap targets under a view, depth first: a target is taken and not
// searched further.
void bcvcCollectTapTargets(std::shared_ptr<OsView> const& view, std::vector<std::shared_ptr<OsView>>& out)
{
    for (auto const& subview : view->subviews()) {
        if (dynamic_cast<BETapTargetable*>(subview.get()))
            out.push_back(subview);
        else
            bcvcCollectTapTargets(subview, out);
    }
}

} // namespace

// MARK: Recognisers

std::shared_ptr<OsSwipeGestureRecognizer> const& BookContentViewController::pageSwipeRightRecognizer()
{
    if (!m_pageSwipeRightRecognizer) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_pageSwipeRightRecognizer = OsSwipeGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock())
                self->pageSwipeRight(recognizer);
        });
        m_pageSwipeRightRecognizer->setName("pageSwipeRight:");
        m_pageSwipeRightRecognizer->setDirection(OsSwipeGestureRecognizerDirectionRight);
        m_pageSwipeRightRecognizer->setAllowedTouchTypes({ OsTouchType::Direct });
        m_pageSwipeRightRecognizer->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_pageSwipeRightRecognizer;
}

std::shared_ptr<OsSwipeGestureRecognizer> const& BookContentViewController::pageSwipeLeftRecognizer()
{
    if (!m_pageSwipeLeftRecognizer) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_pageSwipeLeftRecognizer = OsSwipeGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock())
                self->pageSwipeLeft(recognizer);
        });
        m_pageSwipeLeftRecognizer->setName("pageSwipeLeft:");
        m_pageSwipeLeftRecognizer->setDirection(OsSwipeGestureRecognizerDirectionLeft);
        m_pageSwipeLeftRecognizer->setAllowedTouchTypes({ OsTouchType::Direct });
        m_pageSwipeLeftRecognizer->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_pageSwipeLeftRecognizer;
}

std::shared_ptr<OsPanGestureRecognizer> const& BookContentViewController::pagePanRecognizer()
{
    if (!m_pagePanRecognizer) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_pagePanRecognizer = OsPanGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock())
                self->pageDrag(recognizer);
        });
        m_pagePanRecognizer->setName("pageDrag:");
        m_pagePanRecognizer->setAllowedTouchTypes({ OsTouchType::Direct });
        // Trackpad scrolling drags the page too.
        m_pagePanRecognizer->setAllowsScrollEvents(true);
        m_pagePanRecognizer->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_pagePanRecognizer;
}

std::shared_ptr<OsTapGestureRecognizer> const& BookContentViewController::unhandledDirectTapGesture()
{
    if (!m_unhandledDirectTapGesture) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_unhandledDirectTapGesture = OsTapGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock(); self && recognizer.state() == OsGestureRecognizerStateRecognized)
                self->unhandledDirectTapGestureAction(recognizer);
        });
        m_unhandledDirectTapGesture->setName("unhandledDirectTapGesture:");
        m_unhandledDirectTapGesture->setAllowedTouchTypes({ OsTouchType::Direct });
        m_unhandledDirectTapGesture->setCancelsTouchesInView(false);
        m_unhandledDirectTapGesture->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_unhandledDirectTapGesture;
}

std::shared_ptr<OsTapGestureRecognizer> const& BookContentViewController::unhandledIndirectTapGesture()
{
    if (!m_unhandledIndirectTapGesture) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_unhandledIndirectTapGesture = OsTapGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock(); self && recognizer.state() == OsGestureRecognizerStateRecognized)
                self->unhandledIndirectTapGestureAction(recognizer);
        });
        m_unhandledIndirectTapGesture->setName("unhandledIndirectTapGesture:");
        m_unhandledIndirectTapGesture->setAllowedTouchTypes({ OsTouchType::Indirect, OsTouchType::Stylus, OsTouchType::Pointer });
        m_unhandledIndirectTapGesture->setCancelsTouchesInView(false);
        m_unhandledIndirectTapGesture->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_unhandledIndirectTapGesture;
}

std::shared_ptr<OsTapGestureRecognizer> const& BookContentViewController::doubleTapGesture()
{
    if (!m_doubleTapGesture) {
        std::weak_ptr<BookContentViewController> weakSelf = self();
        m_doubleTapGesture = OsTapGestureRecognizer::create([weakSelf](OsGestureRecognizer& recognizer) {
            if (auto self = weakSelf.lock(); self && recognizer.state() == OsGestureRecognizerStateRecognized)
                self->doubleTapGestureAction(recognizer);
        });
        m_doubleTapGesture->setName("doubleTapGesture:");
        m_doubleTapGesture->setNumberOfTapsRequired(2);
        m_doubleTapGesture->setDelegate(std::weak_ptr<OsGestureRecognizerDelegate>(self()));
    }
    return m_doubleTapGesture;
}

std::vector<std::shared_ptr<OsGestureRecognizer>> const& BookContentViewController::gestureRecognizers()
{
    if (!m_gestureRecognizers)
        m_gestureRecognizers = std::vector<std::shared_ptr<OsGestureRecognizer>> { unhandledDirectTapGesture(), unhandledIndirectTapGesture(),
            pageSwipeLeftRecognizer(), pageSwipeRightRecognizer(), pagePanRecognizer() };
    return *m_gestureRecognizers;
}

void BookContentViewController::updateGestureAvailability(BEBookLayoutMode mode, std::optional<PageTurnStyle> style)
{
    PageTurnStyle turn = style.value_or(PageTurnStyle::slide);
    bool scroll = isScroll(mode);
    pageSwipeLeftRecognizer()->setEnabled(!scroll && turn != PageTurnStyle::curl);
    pageSwipeRightRecognizer()->setEnabled(!scroll && turn != PageTurnStyle::curl);
    pagePanRecognizer()->setEnabled(!scroll && turn == PageTurnStyle::slide);
    bool titleDisabled = mode == BEBookLayoutMode::horizontalScroll || turn == PageTurnStyle::none;
    setInfoBarTitleDisabled(titleDisabled);
    if (auto infoBar = m_infoBarPresenter.lock())
        infoBar->setTitleDisabled(titleDisabled);
}

void BookContentViewController::pageSwipeLeft(OsGestureRecognizer&)
{
    if (m_contentEventHandler)
        m_contentEventHandler->contentViewDidSwipeLeft();
}

void BookContentViewController::pageSwipeRight(OsGestureRecognizer&)
{
    if (m_contentEventHandler)
        m_contentEventHandler->contentViewDidSwipeRight();
}

void BookContentViewController::pageDrag(OsGestureRecognizer& recognizer)
{
    if (auto settings = m_readingSettingsProvider.lock(); settings && settings->pageTurnStyle() == PageTurnStyle::curl)
        return;
    auto* pan = dynamic_cast<OsPanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    auto root = viewIfLoaded();
    performPageDrag(pan->translationInView(root.get()), pan->velocityInView(root.get()), recognizer.state());
}

void BookContentViewController::performPageDrag(OsPoint translation, OsPoint velocity, OsGestureRecognizerState state)
{
    if (!m_contentEventHandler)
        return;
    switch (state) {
    case OsGestureRecognizerState::Began:
        m_contentEventHandler->contentViewStartedDrag(translation, velocity);
        break;
    case OsGestureRecognizerState::Changed:
        m_contentEventHandler->contentViewUpdatedDrag(translation, velocity);
        break;
    case OsGestureRecognizerState::Ended:
        m_contentEventHandler->contentViewDidDrag(translation, velocity, true);
        break;
    default:
        m_contentEventHandler->contentViewDidDrag(translation, velocity, false);
        break;
    }
}

bool BookContentViewController::treatVelocityAsDownwardCloseSwipe(OsPoint velocity)
{
    double angle = std::atan2(std::fabs(velocity.x), std::fabs(velocity.y)) * 180 / M_PI;
    return angle < 45;
}

std::optional<bool> BookContentViewController::gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer)
{
    if (&recognizer == m_pagePanRecognizer.get())
        if (auto settings = m_readingSettingsProvider.lock(); settings && settings->pageTurnStyle() == PageTurnStyle::slide)
            return !treatVelocityAsDownwardCloseSwipe(m_pagePanRecognizer->velocityInView(viewIfLoaded().get()));
    return true;
}

std::optional<bool> BookContentViewController::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer& g,
    OsGestureRecognizer& o)
{
    bool swipe = bcvcIsSwipe(g);
    if ((swipe || &g == m_pagePanRecognizer.get()) && bcvcIsTap(o))
        return false;
    if (swipe && gestureViewIsWebContentView(o))
        return false;
    auto const& ours = gestureRecognizers();
    auto isOurs = [&](OsGestureRecognizer& r) {
        return std::any_of(ours.begin(), ours.end(), [&](auto const& candidate) { return candidate.get() == &r; });
    };
    if (isOurs(g) && isOurs(o))
        return true;
    return !isOurs(o);
}

std::optional<bool> BookContentViewController::gestureRecognizerShouldReceiveTouch(OsGestureRecognizer& g, OsTouch& touch)
{
    auto root = viewIfLoaded();
    if (!root)
        return true;
    OsPoint point = touch.locationInView(root.get());
    auto onInteractiveContent = [&](bool mediaOnly) {
        return m_contentEventHandler && m_contentEventHandler->hasInteractiveContent(UIRelativePoint(root, point), mediaOnly);
    };
    bool swipe = bcvcIsSwipe(g);
    bool pan = &g == m_pagePanRecognizer.get();
    if ((swipe || pan) && onInteractiveContent(true))
        return false;
    if (swipe)
        return true; // no text-range views on this platform
    if (pan)
        return true;
    if (&g == m_unhandledDirectTapGesture.get() || &g == m_unhandledIndirectTapGesture.get()) {
        if (m_layout == BEBookLayoutMode::verticalScroll) {
            auto view = g.view();
            auto outer = view && view->superview() ? view->superview()->superview() : nullptr;
            if (outer) {
                std::vector<std::shared_ptr<OsView>> targets;
                bcvcCollectTapTargets(outer, targets);
                for (auto const& target : targets) {
                    OsPoint local = touch.locationInView(target.get());
                    if (target->bounds().contains(local)) {
                        dynamic_cast<BETapTargetable*>(target.get())->be_singleTapAction();
                        return false;
                    }
                }
            }
        }
        m_unhandledTapGestureIsPointer = touch.type() == OsTouchType::Pointer;
        auto hit = root->hitTest(point, nullptr);
        if (hit && dynamic_cast<OsControl*>(hit.get())) {
            m_log.info("Touch was on a control ({}); ignoring the unhandled tap gesture", hit->className());
            return false;
        }
        return true;
    }
    if (&g == m_doubleTapGesture.get()) {
        bool interactive = onInteractiveContent(false);
        bool edge = m_contentEventHandler && m_contentEventHandler->isEdgeTouch(touch.locationInView(nullptr));
        return !interactive && !edge;
    }
    return true;
}

std::optional<bool> BookContentViewController::gestureRecognizerShouldRequireFailureOfGestureRecognizer(OsGestureRecognizer& g,
    OsGestureRecognizer& o)
{
    bool unhandledTap = &g == m_unhandledDirectTapGesture.get() || &g == m_unhandledIndirectTapGesture.get();
    // The text recognisers and the web engine's touch-action recogniser
    // named by the reading system's rules have no counterpart here.
    bool r = bcvcIsSwipe(g) && (gestureViewIsWebContentView(o) || &o == m_pagePanRecognizer.get());
    if (unhandledTap && &o == m_doubleTapGesture.get())
        return true;
    if (unhandledTap && dynamic_cast<OsLongPressGestureRecognizer*>(&o))
        return true;
    if (&g == m_pagePanRecognizer.get())
        return r;
    return r;
}

// MARK: Accessibility, taps, responder actions

std::shared_ptr<ContentLoading> BookContentViewController::rdaxLoaderForCurrentLocation()
{
    int64_t ordinal = m_contentLayoutController->currentLocationProvider()->currentLocation().documentOrdinal();
    auto loader = m_contentLayoutController->contentLoader(ordinal);
    if (!loader)
        m_log.info("AX: Failed to get loader for ordinal {}", ordinal);
    return loader;
}

bool BookContentViewController::pointIsInContent(UIRelativePoint const& point) const
{
    return m_contentLayoutController->contentLoaderContaining(point) != nullptr;
}

bool BookContentViewController::passThroughView(OsView&, OsGestureRecognizer& g, OsGestureRecognizer& o)
{
    return gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(g, o).value_or(false);
}

std::shared_ptr<OsResponder> BookContentViewController::targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender)
{
    if (m_contentEventHandler && m_contentEventHandler->handlesAction(action))
        if (auto responder = std::dynamic_pointer_cast<OsResponder>(m_contentEventHandler))
            return responder;
    return OsViewController::targetForActionWithSender(action, sender);
}

void BookContentViewController::unhandledDirectTapGestureAction(OsGestureRecognizer& recognizer)
{
    handleUnhandledTap(recognizer, m_unhandledTapGestureIsPointer ? OsTouchType::Pointer : OsTouchType::Direct);
}

void BookContentViewController::unhandledIndirectTapGestureAction(OsGestureRecognizer& recognizer)
{
    handleUnhandledTap(recognizer, OsTouchType::Pointer);
}

void BookContentViewController::handleUnhandledTap(OsGestureRecognizer& recognizer, OsTouchType type)
{
    auto view = recognizer.view();
    if (!view) {
        m_log.fault("Failed to get view from {}", recognizer.name());
        std::abort();
    }
    UIRelativePoint point(view, recognizer.locationInView(view.get()));
    bool isWithinContent = !m_isHandlingPageDrag && m_contentLayoutController->contentLoaderContaining(point) != nullptr;
    if (m_contentEventHandler)
        m_contentEventHandler->contentDidNotHandleTapAsClickAt(nullptr, point, isWithinContent, type);
}

void BookContentViewController::doubleTapGestureAction(OsGestureRecognizer&)
{
    if (!m_contentEventHandler)
        return;
    // The platform has no haptic engine; the feedback kinds are decided
    // here all the same.
    if (m_contentEventHandler->contentViewIsBookmarked()) {
        m_log.debug("Bookmark feedback: warning");
        m_contentEventHandler->removeBookmark();
        return;
    }
    m_log.debug("Bookmark feedback: success");
    m_contentEventHandler->contentViewWillAddBookmark();
    m_contentEventHandler->addBookmark();
    showBookmarkRibbon();
}

void BookContentViewController::showBookmarkRibbon()
{
    auto root = viewIfLoaded();
    auto const& width = bookmarkWidthConstraint();
    double fullWidth = width->constant();
    m_bookmarkView->setAlpha(0);
    m_bookmarkView->setHidden(false);
    OsRect bounds = m_bookmarkView->bounds();
    OsRect ribbon { 0.2 * bounds.origin.x + (0.5 * fullWidth - 0.2 * fullWidth * 0.5), 0.8 * bounds.origin.y, 0.2 * bounds.size.width,
        0.8 * bounds.size.height };
    m_bookmarkView->layer()->setShadowPath(OsBezierPath::rect(ribbon));
    width->setConstant(0.8 * fullWidth);
    if (root) {
        root->setNeedsUpdateConstraints();
        root->layoutIfNeeded();
    }
    width->setConstant(fullWidth);
    if (root)
        root->setNeedsUpdateConstraints();
    auto bookmark = m_bookmarkView;
    std::weak_ptr<BookContentViewController> weakSelf = self();
    OsView::animateWithDuration(
        0.25, 0, 0.5, 10, 0,
        [bookmark, root] {
            bookmark->setAlpha(1);
            if (root)
                root->layoutIfNeeded();
        },
        [weakSelf, bookmark](bool) {
            OsView::animateWithDuration(
                0.25, 2, 0.5, 10, 0, [bookmark] { bookmark->setAlpha(0); },
                [weakSelf, bookmark](bool) {
                    if (auto self = weakSelf.lock(); self && self->m_contentEventHandler)
                        self->m_contentEventHandler->contentViewDidShowBookmarkAnimation();
                    bookmark->setHidden(true);
                });
        });
}

void BookContentViewController::setInfoBarTitle(bool visible, bool animated)
{
    auto labels = m_hostView->headerLabels();
    auto step = [labels, visible] {
        for (auto const& label : labels)
            label->setAlpha(visible ? 1 : 0);
    };
    if (animated)
        OsView::animateWithDuration(0.2, step);
    else
        step();
}

void BookContentViewController::setInfoBarTitleDisabled(bool disabled)
{
    for (auto const& label : m_hostView->headerLabels())
        label->setHidden(disabled);
}

bool BookContentViewController::gestureViewIsWebContentView(OsGestureRecognizer const& recognizer)
{
    auto view = recognizer.view();
    for (int level = 0; level < 3 && view; ++level, view = view->superview())
        if (dynamic_cast<OsWebView*>(view.get()))
            return true;
    return false;
}

void BookContentViewController::addGestureRecognizers(std::vector<std::shared_ptr<OsGestureRecognizer>> const& recognizers)
{
    auto root = view();
    for (auto const& recognizer : recognizers)
        root->addGestureRecognizer(recognizer);
}

void BookContentViewController::prepareAdjustablePageLabels()
{
    std::weak_ptr<BookContentViewController> weakSelf = self();
    auto& actions = bcvcAdjustableActions();
    std::erase_if(actions, [](BCVCAdjustableActions const& entry) { return entry.label.expired(); });
    for (auto const& label : m_hostView->pageLabels()) {
        label->setAccessibilityTraits(label->accessibilityTraits() | OsAccessibilityTraitAdjustable);
        actions.push_back({ label,
            [weakSelf] {
                if (auto self = weakSelf.lock(); self && self->m_contentEventHandler)
                    self->m_contentEventHandler->accessibilityDidRequestPageIncrement();
            },
            [weakSelf] {
                if (auto self = weakSelf.lock(); self && self->m_contentEventHandler)
                    self->m_contentEventHandler->accessibilityDidRequestPageDecrement();
            } });
        label->addGestureRecognizer(OsGestureRecognizer::create());
    }
}

bool BookContentViewController::accessibilityAdjust(OsView& label, bool increment)
{
    for (auto const& entry : bcvcAdjustableActions()) {
        if (entry.label.lock().get() != &label)
            continue;
        (increment ? entry.increment : entry.decrement)();
        return true;
    }
    return false;
}
