#include "RDCloseBookAnimator.h"

#include "HXAspectFit.h"
#include "HXCoverAnimatingSource.h"
#include "OsDispatch.h"
#include "OsImageView.h"
#include "OsTimingParameters.h"
#include "OsView.h"
#include "OsViewAnimation.h"
#include "OsViewController.h"
#include "OsWindow.h"
#include "PLTestDriver.h"
#include "RDBookOpenAnimator.h"
#include "RDBookOpenTransitioning.h"
#include "RDContentOpenAnimationHelper.h"

#include <atomic>
#include <cmath>

struct RDCloseBookAnimator::Scene {
    std::shared_ptr<OsViewControllerContextTransitioning> context;
    std::shared_ptr<OsView> container;
    std::shared_ptr<OsView> revealed;
    std::shared_ptr<OsView> screenSnapshot;
    std::shared_ptr<OsView> veil;
    std::shared_ptr<OsView> pageSnapshot;
    std::shared_ptr<OsView> spreadView;
    std::optional<OsRect> spreadFrame;
    std::shared_ptr<OsView> coverView;
    OsRect contentFrame;
    double cornerRadius { 0 };
};

namespace {

OsRect closeBookMidpoint(OsView const& container)
{
    auto b = container.bounds();
    return { b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2, 0, 0 };
}

bool closeBookIsEmpty(OsRect const& r)
{
    return r.size.width <= 0 || r.size.height <= 0;
}

// The view showing the page: the first visible child that can tell.
std::shared_ptr<OsView> closeBookContentView(std::shared_ptr<OsViewController> const& controller)
{
    if (!controller)
        return nullptr;
    if (auto transitioning = std::dynamic_pointer_cast<RDBookOpenTransitioning>(controller))
        return transitioning->transitionContentView();
    for (auto const& child : controller->childViewControllers()) {
        auto view = child->viewIfLoaded();
        if (view && view->isHidden())
            continue;
        if (auto found = closeBookContentView(child))
            return found;
    }
    return nullptr;
}

} // namespace

std::shared_ptr<RDCloseBookAnimator> RDCloseBookAnimator::create(std::shared_ptr<RDContentOpenAnimationHelper> helper,
    std::shared_ptr<HXCoverAnimatingSource> coverSource)
{
    return std::shared_ptr<RDCloseBookAnimator>(new RDCloseBookAnimator(std::move(helper), std::move(coverSource)));
}

RDCloseBookAnimator::RDCloseBookAnimator(std::shared_ptr<RDContentOpenAnimationHelper> helper, std::shared_ptr<HXCoverAnimatingSource> coverSource)
    : m_contentHelper(std::move(helper))
    , m_coverSource(std::move(coverSource))
    , m_contentViewLookup(closeBookContentView)
{
}

std::optional<OsImage> RDCloseBookAnimator::coverImage() const
{
    if (auto const* image = std::get_if<OsImage>(&m_crossFadeContent.value))
        return *image;
    return std::nullopt;
}

void RDCloseBookAnimator::setCoverImage(std::optional<OsImage> image)
{
    if (image)
        m_crossFadeContent.value = *image;
}

RDCloseBookAnimator::SpreadSnapshotProvider RDCloseBookAnimator::spreadSnapshot() const
{
    if (auto const* provider = std::get_if<SpreadSnapshotProvider>(&m_crossFadeContent.value))
        return *provider;
    return {};
}

void RDCloseBookAnimator::setSpreadSnapshot(SpreadSnapshotProvider provider)
{
    if (provider)
        m_crossFadeContent.value = std::move(provider);
}

double RDCloseBookAnimator::springSettlingDuration()
{
    return OsSpringTimingParameters::withMass(1, 325, 30, 0).settlingDuration();
}

void RDCloseBookAnimator::post(char const* event)
{
    PLTestDriver::shared()->postEvent(event, shared_from_this());
}

OsRect RDCloseBookAnimator::targetRect(OsViewControllerContextTransitioning& context, std::shared_ptr<OsView> const& revealed, OsSize imageSize,
    bool fit) const
{
    OsRect rect {};
    if (m_contentHelper) {
        rect = m_contentHelper->openAnimationSourceRect();
    } else if (m_coverSource && revealed) {
        m_coverSource->coverAnimationSourceInvalidateFrame();
        auto frame = m_coverSource->coverAnimationSourceFrame();
        auto reference = m_coverSource->coverAnimationSourceReferenceView();
        if (!closeBookIsEmpty(frame) && reference != revealed) {
            frame = reference ? revealed->convertRectFromView(frame, reference.get()) : revealed->convertRectFromView(frame, nullptr);
        }
        rect = frame;
        if (fit) {
            auto fitted = HXAspectFitRect({ 0, 0, imageSize.width, imageSize.height }, frame);
            rect = { fitted.origin.x + frame.origin.x, fitted.origin.y + frame.origin.y, fitted.size.width, fitted.size.height };
        }
        if (m_coverSource->coverAnimationSourceAlignment() == 2) {
            double down = std::round(frame.origin.y + frame.size.height - rect.size.height - rect.origin.y);
            if (down > 0)
                rect.origin.y += down;
        }
    }
    if (closeBookIsEmpty(rect))
        rect = closeBookMidpoint(*context.containerView());
    return rect;
}

void RDCloseBookAnimator::animateTransition(std::shared_ptr<OsViewControllerContextTransitioning> const& context)
{
    auto complete = [context] { context->completeTransition(!context->transitionWasCancelled()); };
    auto dismissed = context->viewControllerForKey(OsViewControllerContextTransitioning::fromKey);
    auto content = m_contentViewLookup ? m_contentViewLookup(dismissed) : nullptr;
    auto pageSnapshot = content ? content->snapshotViewAfterScreenUpdates(false) : nullptr;
    auto container = context->containerView();
    if (!dismissed || !content || !pageSnapshot || !container)
        return complete();
    post("kBETestDriverOpenAnimationStart");
    post("kBETestDriverOpenAnimationSetupStart");

    auto scene = std::make_shared<Scene>();
    scene->context = context;
    scene->container = container;
    scene->revealed = context->viewForKey(OsViewControllerContextTransitioning::toKey);
    scene->screenSnapshot = scene->revealed ? scene->revealed->snapshotViewAfterScreenUpdates(false) : nullptr;
    if (m_coverSource)
        m_coverSource->coverAnimationSourcePrepare();
    scene->contentFrame = content->frame();
    scene->cornerRadius = content->layer()->cornerRadius();

    if (scene->revealed)
        container->addSubview(scene->revealed);
    if (scene->screenSnapshot) {
        auto bounds = container->bounds();
        auto size = scene->screenSnapshot->bounds().size;
        OsRect shrunk { 0, 0, size.width * 0.75, size.height * 0.75 };
        shrunk.origin = { bounds.origin.x + bounds.size.width / 2 - shrunk.size.width / 2, bounds.origin.y + bounds.size.height / 2 - shrunk.size.height / 2 };
        scene->screenSnapshot->setFrame(shrunk);
        container->addSubview(scene->screenSnapshot);
    }
    // The ultra-thin dark material over the screen.
    scene->veil = OsView::create(container->bounds());
    scene->veil->setBackgroundColor(OsColor::colorWithWhite(0, 0.35));
    container->addSubview(scene->veil);
    scene->pageSnapshot = pageSnapshot;
    pageSnapshot->setFrame(scene->contentFrame);
    pageSnapshot->layer()->setCornerCurve(OsCornerCurve::Continuous);
    pageSnapshot->layer()->setCornerRadius(scene->cornerRadius);
    pageSnapshot->setClipsToBounds(true);
    container->addSubview(pageSnapshot);

    auto addImageView = [&](OsImage const& image) {
        auto view = OsImageView::create(image);
        view->setContentMode(OsViewContentMode::ScaleAspectFit);
        view->setFrame(scene->contentFrame);
        view->setAlpha(0);
        view->layer()->setCornerRadius(scene->cornerRadius);
        view->setClipsToBounds(true);
        container->addSubview(view);
        return view;
    };

    if (auto cover = coverImage()) {
        auto target = targetRect(*context, scene->revealed, cover->size(), true);
        scene->coverView = addImageView(*cover);
        post("kBETestDriverOpenAnimationSetupEnd");
        animate(scene, target);
        return;
    }
    if (auto provider = spreadSnapshot()) {
        // The library's picture of the spread may never come: after a
        // second the close goes on without the cross-fade.
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::weak_ptr<RDCloseBookAnimator> weak = std::static_pointer_cast<RDCloseBookAnimator>(shared_from_this());
        auto withoutCrossFade = [weak, scene, done, complete] {
            if (done->exchange(true))
                return;
            auto self = weak.lock();
            if (!self)
                return complete();
            self->post("kBETestDriverOpenAnimationSetupEnd");
            self->animate(scene, self->targetRect(*scene->context, scene->revealed, {}, false));
        };
        OsDispatchQueue::main()->after(std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(spreadSnapshotTimeout)), withoutCrossFade);
        provider([weak, scene, done, complete](OsImage image) {
            OsDispatchQueue::main()->async([weak, scene, done, complete, image] {
                if (done->exchange(true))
                    return;
                auto self = weak.lock();
                if (!self)
                    return complete();
                auto view = OsImageView::create(image);
                view->setContentMode(OsViewContentMode::ScaleAspectFit);
                view->setFrame(scene->contentFrame);
                view->setAlpha(0);
                view->layer()->setCornerRadius(scene->cornerRadius);
                view->setClipsToBounds(true);
                scene->container->addSubview(view);
                auto target = self->targetRect(*scene->context, scene->revealed, image.size(), false);
                scene->spreadView = view;
                scene->spreadFrame = RDBookOpenAnimator::frameForImageFitInFrame(image, target);
                self->post("kBETestDriverOpenAnimationSetupEnd");
                self->animate(scene, target);
            });
        });
        return;
    }
    post("kBETestDriverOpenAnimationSetupEnd");
    OsRect target = m_contentHelper ? m_contentHelper->openAnimationSourceRect() : OsRect {};
    if (closeBookIsEmpty(target))
        target = closeBookMidpoint(*container);
    animate(scene, target);
}

void RDCloseBookAnimator::animate(std::shared_ptr<Scene> scene, OsRect target)
{
    auto spring = OsSpringTimingParameters::withMass(1, 325, 30, 0);
    post("kBETestDriverOpenAnimationRevealStart");
    post("kBETestDriverOpenAnimationRevealEnd");
    post("kBETestDriverOpenAnimationZoomStart");
    std::weak_ptr<RDCloseBookAnimator> weak = std::static_pointer_cast<RDCloseBookAnimator>(shared_from_this());
    OsViewAnimator::animate(spring, spring.settlingDuration(), 0,
        [scene, target] {
            if (scene->screenSnapshot)
                scene->screenSnapshot->setFrame(scene->container->bounds());
            scene->veil->setAlpha(0);
            scene->pageSnapshot->setFrame(target);
            scene->pageSnapshot->layer()->setCornerRadius(0);
            if (scene->spreadView) {
                scene->spreadView->setFrame(scene->spreadFrame.value_or(target));
                scene->spreadView->setAlpha(1);
                scene->spreadView->layer()->setCornerRadius(0);
            }
            if (scene->coverView) {
                scene->coverView->setFrame(target);
                scene->coverView->setAlpha(1);
                scene->coverView->layer()->setCornerRadius(0);
            }
        },
        [weak, scene](bool) {
            auto self = weak.lock();
            if (self) {
                if (self->m_coverSource)
                    self->m_coverSource->coverAnimationSourceFinalize();
                if (self->m_animationComplete)
                    self->m_animationComplete();
            }
            std::shared_ptr<OsObject> sender = self;
            PLTestDriver::shared()->postEvent("kBETestDriverOpenAnimationZoomEnd", sender);
            PLTestDriver::shared()->postEvent("kBETestDriverOpenAnimationEnd", sender);
            scene->context->completeTransition(!scene->context->transitionWasCancelled());
        });
}
