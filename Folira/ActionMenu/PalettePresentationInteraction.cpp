#include "PalettePresentationInteraction.h"

#include "AudiobookPaletteStyleAnimationController.h"
#include "EngagementManager.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsPanGestureRecognizer.h"
#include "OsSheetPresentationController.h"
#include "OsTapGestureRecognizer.h"
#include "OsView.h"
#include "OsViewController.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "RDBasePresentingViewController.h"

#include <cmath>
#include <limits>

namespace PalettePresentationInteractionDetail {

// The palette's pan starts after 5 points of movement.
class PalettePanGestureRecognizer final : public OsPanGestureRecognizer {
public:
    static std::shared_ptr<PalettePanGestureRecognizer> create(Action action)
    {
        auto pan = std::shared_ptr<PalettePanGestureRecognizer>(new PalettePanGestureRecognizer);
        if (action)
            pan->addTarget(std::move(action));
        return pan;
    }

protected:
    bool shouldBeginWithTranslation(OsPoint translation, OsTouch const&) const override { return std::hypot(translation.x, translation.y) > 5.0; }

private:
    PalettePanGestureRecognizer() = default;
};

using Completion = std::function<void(std::shared_ptr<OsViewController>)>;

void finishOnce(Completion const& completion, std::shared_ptr<OsViewController> const& presented)
{
    if (completion)
        completion(presented);
}

} // namespace PalettePresentationInteractionDetail

using namespace PalettePresentationInteractionDetail;

std::shared_ptr<PalettePresentationInteraction> PalettePresentationInteraction::create()
{
    auto interaction = std::shared_ptr<PalettePresentationInteraction>(new PalettePresentationInteraction);
    std::weak_ptr<PalettePresentationInteraction> weak = interaction;
    interaction->m_tapGestureRecognizer = OsTapGestureRecognizer::create([weak](OsGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->tapGestureRecognized(g);
    });
    interaction->m_tapGestureRecognizer->setDelegate(weak);
    auto pan = PalettePanGestureRecognizer::create([weak](OsGestureRecognizer& g) {
        if (auto self = weak.lock())
            self->panGestureRecognized(g);
    });
    pan->setMaximumNumberOfTouches(1);
    pan->setDelegate(weak);
    interaction->m_panGestureRecognizer = pan;
    return interaction;
}

PalettePresentationInteraction::~PalettePresentationInteraction() = default;

void PalettePresentationInteraction::willMoveToView(std::shared_ptr<OsView> const& view)
{
    if (m_view && view != m_view) {
        m_view->removeGestureRecognizer(m_tapGestureRecognizer);
        m_view->removeGestureRecognizer(m_panGestureRecognizer);
    }
}

void PalettePresentationInteraction::didMoveToView(std::shared_ptr<OsView> const& view)
{
    if (view == m_view)
        return;
    m_view = view;
    if (m_view) {
        m_view->addGestureRecognizer(m_tapGestureRecognizer);
        m_view->addGestureRecognizer(m_panGestureRecognizer);
    }
}

void PalettePresentationInteraction::tapGestureRecognized(OsGestureRecognizer& recognizer)
{
    if (recognizer.state() == OsGestureRecognizerState::Ended && !m_animationController)
        present();
}

void PalettePresentationInteraction::panGestureRecognized(OsGestureRecognizer& recognizer)
{
    if (recognizer.state() == OsGestureRecognizerState::Began && !m_animationController)
        present();
}

bool PalettePresentationInteraction::panTranslationStartsPresentation(OsPoint t)
{
    double epsilon = std::numeric_limits<double>::epsilon();
    return std::fabs(t.y) > epsilon && std::fabs(0.5 * t.x) < std::fabs(t.y) && t.y < epsilon;
}

std::optional<bool> PalettePresentationInteraction::gestureRecognizerShouldBegin(OsGestureRecognizer& recognizer)
{
    if (&recognizer != m_panGestureRecognizer.get())
        return !m_animationController;
    if (m_animationController)
        return false;
    return panTranslationStartsPresentation(m_panGestureRecognizer->translationInView(m_panGestureRecognizer->view().get()));
}

std::optional<bool> PalettePresentationInteraction::gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(OsGestureRecognizer& recognizer,
    OsGestureRecognizer&)
{
    return &recognizer != m_panGestureRecognizer.get() && &recognizer != m_tapGestureRecognizer.get();
}

void PalettePresentationInteraction::present(Completion completion)
{
    auto source = delegate.lock();
    if (!source)
        return finishOnce(completion, nullptr);
    auto presented = source->presentedViewControllerFor(*this);
    if (!presented)
        return finishOnce(completion, nullptr);
    auto presenting = source->presentingViewControllerFor(*this);
    if (!presenting)
        return finishOnce(completion, nullptr);
    auto current = presenting->presentedViewController();
    if (current && current->presentingViewController()) {
        OsLog::defaultLog().notice("Avoiding exception trying to modally present a view controller we're already presenting");
        // The caller still hears that nothing was presented.
        return finishOnce(completion, nullptr);
    }
    presented->setModalPresentationStyle(OsModalPresentationStyle::FormSheet);
    if (auto sheet = presented->sheetPresentationController())
        sheet->setPreferredCornerRadius(0);
    // The platform runs its own present animation; the palette animation
    // controller tracks it and ends with it.
    auto animator = animationControllerForPresented(presented, presenting, presenting);
    m_presentedViewController = presented;
    std::weak_ptr<OsViewController> weakPresented = presented;
    auto shared = std::make_shared<Completion>(std::move(completion));
    presenting->presentViewController(presented, true, [weakPresented, shared, animator] {
        if (animator)
            animator->finish(true);
        if (*shared)
            (*shared)(weakPresented.lock());
        *shared = nullptr;
    });
    // A refused presentation never calls the platform's completion: answer
    // on the next turn when nothing went on screen.
    std::weak_ptr<OsViewController> weakPresenting = presenting;
    OsDispatchQueue::main()->async([weakPresented, weakPresenting, shared, animator] {
        auto p = weakPresented.lock();
        auto host = weakPresenting.lock();
        if (*shared && (!p || !host || host->presentedViewController() != p)) {
            if (animator)
                animator->finish(false);
            (*shared)(nullptr);
            *shared = nullptr;
        }
    });
}

void PalettePresentationInteraction::presentIfNeeded(Completion completion)
{
    auto presented = m_presentedViewController.lock();
    if (!presented)
        return present(std::move(completion));
    auto coordinator = presented->transitionCoordinator();
    if (!coordinator)
        return finishOnce(completion, presented);
    std::weak_ptr<OsViewController> weakPresented = presented;
    coordinator->animateAlongsideTransition({}, [weakPresented, completion](auto const&) { finishOnce(completion, weakPresented.lock()); });
}

std::shared_ptr<OsPresentationController> PalettePresentationInteraction::presentationControllerForPresented(std::shared_ptr<OsViewController> const& presented,
    std::shared_ptr<OsViewController> const&, std::shared_ptr<OsViewController> const&)
{
    // The book's own sheet for a book; the platform's default for the rest.
    if (std::dynamic_pointer_cast<RDBasePresentingViewController>(presented))
        return presented->presentationController();
    return nullptr;
}

OsRect PalettePresentationInteraction::sourceFrame(OsViewController& presenting, bool fromBelow) const
{
    auto view = presenting.view();
    OsSize size = view ? view->frame().size : OsSize {};
    if (fromBelow)
        return { 0, view ? view->bounds().size.height : 0, size.width, size.height };
    OsPoint origin {};
    if (m_view && view)
        origin = m_view->convertRectToView(m_view->frame(), view.get()).origin;
    return { origin.x, origin.y, size.width, size.height };
}

std::shared_ptr<AudiobookPaletteStyleAnimationController> PalettePresentationInteraction::animationControllerForPresented(
    std::shared_ptr<OsViewController> const&, std::shared_ptr<OsViewController> const& presenting, std::shared_ptr<OsViewController> const&)
{
    if (!m_view || !presenting)
        return nullptr;
    bool pad = presenting->view() && presenting->view()->traitCollection().userInterfaceIdiom == OsUserInterfaceIdiom::Pad;
    std::weak_ptr<PalettePresentationInteraction> weak = sharedAs<PalettePresentationInteraction>();
    std::shared_ptr<AudiobookPaletteStyleAnimationController> controller;
    if (pad)
        controller = AudiobookPaletteStyleAnimationControllerPad::create(weak);
    else
        controller = AudiobookPaletteStyleAnimationControllerPhone::create(weak);
    controller->sourceFrame = sourceFrame(*presenting, pad);
    setAnimationController(controller);
    return controller;
}

std::shared_ptr<AudiobookPaletteStyleAnimationController> PalettePresentationInteraction::animationControllerForDismissed(
    std::shared_ptr<OsViewController> const& dismissed)
{
    auto presenting = dismissed ? dismissed->presentingViewController() : nullptr;
    auto book = std::dynamic_pointer_cast<RDBasePresentingViewController>(dismissed);
    if (!presenting || !book || !m_view)
        return nullptr;
    bool pad = presenting->view() && presenting->view()->traitCollection().userInterfaceIdiom == OsUserInterfaceIdiom::Pad;
    bool fromBelow = book->finishedConsuming() || pad;
    std::weak_ptr<PalettePresentationInteraction> weak = sharedAs<PalettePresentationInteraction>();
    std::shared_ptr<AudiobookPaletteStyleAnimationController> controller;
    if (fromBelow)
        controller = AudiobookPaletteStyleAnimationControllerPad::create(weak);
    else
        controller = AudiobookPaletteStyleAnimationControllerPhone::create(weak);
    controller->isReversed = true;
    controller->sourceFrame = sourceFrame(*presenting, fromBelow);
    setAnimationController(controller);
    return controller;
}

void PalettePresentationInteraction::setAnimationController(std::shared_ptr<AudiobookPaletteStyleAnimationController> controller)
{
    m_animationController = std::move(controller);
    if (!m_animationController)
        return;
    std::weak_ptr<PalettePresentationInteraction> weak = sharedAs<PalettePresentationInteraction>();
    m_animationController->completionBlocks.push_back([weak](bool completed) {
        auto self = weak.lock();
        if (!self || !self->m_animationController)
            return;
        bool reversed = self->m_animationController->isReversed;
        if ((!reversed && completed) || (reversed && !completed))
            self->m_presentedViewController.reset();
        self->m_animationController.reset();
    });
}

std::string ReaderEngagementEvent::name() const
{
    return std::visit(
        [](auto const& e) -> std::string {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MenuInteraction>)
                return "readingMenuInteraction";
            else if constexpr (std::is_same_v<T, ReadingSession>)
                return "readingSession";
            else if constexpr (std::is_same_v<T, BookmarkAdded>)
                return "userDidAddBookmark";
            else if constexpr (std::is_same_v<T, RapidPageTurns>)
                return "userQuicklyTurnedSeveralPages";
            else if constexpr (std::is_same_v<T, NewSectionViaTableOfContents>)
                return "userDidGoToNewSectionViaToC";
            else
                return "orientationDidChangeWhileReading";
        },
        value);
}

std::optional<OsDictionary> ReaderEngagementEvent::payload() const
{
    return std::visit(
        [](auto const& e) -> std::optional<OsDictionary> {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, MenuInteraction>)
                return OsDictionary { { "Action", OsValue(e.isOpen ? "open" : "close") } };
            else if constexpr (std::is_same_v<T, ReadingSession>)
                return OsDictionary { { "bookContentType", OsValue(int64_t(e.bookContentType)) }, { "event", OsValue(e.isStart ? "start" : "end") } };
            else if constexpr (std::is_same_v<T, BookmarkAdded>)
                return OsDictionary { { "interaction", OsValue(e.isDoubleTap ? "doubleTap" : "menu") } };
            else if constexpr (std::is_same_v<T, RapidPageTurns>)
                return OsDictionary { { "numberOfPage", OsValue(e.count) } };
            else
                return std::nullopt;
        },
        value);
}

void reportReadingEvent(EngagementManager& manager, ReaderEngagementEvent const& event)
{
    manager.reportReadingEvent(event.name(), event.payload().value_or(OsDictionary {}));
}
