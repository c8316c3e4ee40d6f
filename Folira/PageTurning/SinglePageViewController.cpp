#include "SinglePageViewController.h"

#include "OsDispatch.h"
#include "OsView.h"
#include "PageTurnControllerState.h"
#include "PageTurnLog.h"

#include <algorithm>

namespace {

std::string singlePageRectText(OsRect rect)
{
    return "(" + PageTurnDecimalText(rect.origin.x) + ", " + PageTurnDecimalText(rect.origin.y) + ", " + PageTurnDecimalText(rect.size.width) + ", "
        + PageTurnDecimalText(rect.size.height) + ")";
}

// Shows another view's current picture in its own bounds, following it on
// every draw: a window onto the live content.
class SinglePagePortalView : public OsView {
public:
    static std::shared_ptr<SinglePagePortalView> create(std::weak_ptr<OsView> source, OsRect frame)
    {
        auto view = std::shared_ptr<SinglePagePortalView>(new SinglePagePortalView);
        view->setFrame(frame);
        view->m_source = std::move(source);
        return view;
    }
    void drawRect(OsGraphicsContext& context, OsRect const& bounds) override
    {
        if (auto source = m_source.lock())
            context.drawImage(source->snapshotImage(), { 0, 0, source->bounds().size.width, source->bounds().size.height });
    }
    std::string className() const override { return "SinglePagePortalView"; }

private:
    SinglePagePortalView() : OsView(OsRect {}) { }
    std::weak_ptr<OsView> m_source;
};

} // namespace

std::shared_ptr<SinglePageViewController> SinglePageViewController::create(OsColor pageBackgroundColor, CurlHappenedPublisher curlHappened)
{
    auto page = std::shared_ptr<SinglePageViewController>(new SinglePageViewController);
    page->pageBackgroundColor = pageBackgroundColor;
    std::weak_ptr<SinglePageViewController> weak = page;
    page->m_curlSubscription = curlHappened.receiveOn(OsDispatchQueue::main()).sink([weak](std::vector<std::shared_ptr<SinglePageViewController>> const& pages) {
        auto self = weak.lock();
        if (!self || std::find(pages.begin(), pages.end(), self) != pages.end())
            return;
        // Not part of this curl: nothing of this page may show over it.
        if (self->m_contentView)
            self->m_contentView->removeFromSuperview();
    });
    return page;
}

void SinglePageViewController::viewDidLoad()
{
    view()->setBackgroundColor(pageBackgroundColor);
    view()->setClipsToBounds(true);
}

std::string SinglePageViewController::description() const
{
    auto frame = viewIfLoaded() ? viewIfLoaded()->frame() : OsRect {};
    return "SinglePageViewController: " + singlePageRectText(frame) + ", (" + viewModel->description() + ")";
}

void SinglePageViewController::install(std::shared_ptr<OsView> const& content)
{
    if (content->superview() != view()) {
        view()->addSubview(content);
        content->setAutoresizingMask(OsViewAutoresizingFlexibleRightMargin | OsViewAutoresizingFlexibleBottomMargin);
        if (m_contentView && m_contentView != content)
            m_contentView->removeFromSuperview();
        m_contentView = content;
    }
    content->setFrame(view()->bounds());
    PageCurlLogger().debug("adding content view w frame {}", singlePageRectText(content->frame()));
}

void SinglePageViewController::updateView()
{
    PageCurlLogger().debug("updateView: contentRect: {}", singlePageRectText(contentRect));
    if (auto real = viewModel->realView.lock()) {
        view()->setAlpha(1);
        if (viewModel->live) {
            auto host = SinglePagePortalView::create(real, contentRect);
            host->setBackgroundColor(pageBackgroundColor);
            auto framed = OsView::create({ 0, 0, columnSize.width, columnSize.height });
            framed->setBackgroundColor(pageBackgroundColor);
            framed->addSubview(host);
            auto frame = host->frame();
            frame.origin.x = 0;
            host->setFrame(frame);
            install(framed);
        } else {
            install(real);
        }
    } else {
        if (m_contentView)
            m_contentView->removeFromSuperview();
        m_contentView.reset();
        view()->setAlpha(0);
        view()->setFrame(contentRect);
    }
    PageCurlLogger().debug("updateView for {}", viewModel->description());
}

void SinglePageViewController::curlBegan()
{
    PageCurlLogger().debug("Curl begin with {}", viewModel->description());
    view()->setAlpha(1);
    viewModel->animationState = viewModel->live ? PageAnimationState::turning : PageAnimationState::preparing;
    updateView();
}

void SinglePageViewController::curlEnded(bool live)
{
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView.reset();
    view()->setAlpha(0);
    viewModel->live = live;
    viewModel->animationState = PageAnimationState::idle;
    PageCurlLogger().debug("Curl ended with {})", viewModel->description());
}
