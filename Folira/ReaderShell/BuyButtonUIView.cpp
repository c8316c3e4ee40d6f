#include "BuyButtonUIView.h"

#include "BuyButtonModule.h"
#include "BuyButtonView.h"
#include "OsButton.h"
#include "OsDispatch.h"

#include <algorithm>

std::shared_ptr<BuyButtonUIView> BuyButtonUIView::create()
{
    auto view = std::shared_ptr<BuyButtonUIView>(new BuyButtonUIView);
    view->setUp();
    return view;
}

BuyButtonUIView::BuyButtonUIView()
    : OsView(OsRect {})
{
}

void BuyButtonUIView::setUp()
{
    m_button = OsButton::create();
    m_radialProgress = RadialProgressView::create();
    m_spinner = BuyButtonSpinnerView::create();
    for (auto const& subview : std::vector<std::shared_ptr<OsView>> { m_button, m_radialProgress, m_spinner })
        addSubview(subview);
}

void BuyButtonUIView::layoutSubviews()
{
    OsView::layoutSubviews();
    auto area = bounds();
    m_button->setFrame(area);
    OsPoint centre { area.midX(), area.midY() };
    auto spinnerSize = m_spinner->intrinsicContentSize();
    m_spinner->setFrame({ { centre.x - spinnerSize.width / 2, centre.y - spinnerSize.height / 2 }, spinnerSize });
    double side = std::min(area.size.width, area.size.height);
    m_radialProgress->setFrame({ { centre.x - side / 2, centre.y - side / 2 }, { side, side } });
}

OsSize BuyButtonUIView::intrinsicContentSize() const
{
    return m_button->sizeThatFits({ 0, 0 });
}

OsSize BuyButtonUIView::sizeThatFits(OsSize size) const
{
    return m_button->sizeThatFits(size);
}

std::shared_ptr<BuyButtonUIViewController> BuyButtonUIViewController::create(std::shared_ptr<BuyButtonViewModel> viewModel,
    std::weak_ptr<BuyButtonEventHandlerType> eventHandler, double radialProgressThickness)
{
    auto controller = std::shared_ptr<BuyButtonUIViewController>(new BuyButtonUIViewController);
    controller->m_viewModel = std::move(viewModel);
    controller->m_eventHandler = std::move(eventHandler);
    controller->m_radialProgressThickness = radialProgressThickness;
    return controller;
}

void BuyButtonUIViewController::loadView()
{
    setView(BuyButtonUIView::create());
}

void BuyButtonUIViewController::viewDidLoad()
{
    OsViewController::viewDidLoad();
    auto view = std::dynamic_pointer_cast<BuyButtonUIView>(this->view());
    if (!view)
        return;
    view->button()->addAction([weak = weakAs<BuyButtonUIViewController>()](OsButton&) {
        if (auto self = weak.lock())
            self->buyButtonPressed();
    });
    view->trackThickness = m_radialProgressThickness;
    view->radialProgress()->tint = OsColor::labelColor();
    view->radialProgress()->backgroundOpacity = 0;
    bind();
}

void BuyButtonUIViewController::buyButtonPressed()
{
    if (auto handler = m_eventHandler.lock())
        handler->buyButtonTapped();
}

void BuyButtonUIViewController::applyTitleColor()
{
    auto view = std::dynamic_pointer_cast<BuyButtonUIView>(this->view());
    if (view)
        view->button()->setTitleColor(view->button()->isEnabled() ? m_normalForegroundColor : m_disabledForegroundColor);
}

void BuyButtonUIViewController::parentNeedsLayout()
{
    if (auto parent = parentViewController())
        parent->view()->setNeedsLayout();
}

void BuyButtonUIViewController::bind()
{
    // The controller owns the subscriptions, so they may hold it unowned.
    auto* self = this;
    auto onMain = [](auto publisher) { return publisher.receiveOn(OsDispatchQueue::main()); };
    auto uiView = [self] { return std::dynamic_pointer_cast<BuyButtonUIView>(self->view()); };
    auto& model = *m_viewModel;
    m_cancellables.push_back(onMain(model.disabledForegroundColor.publisher()).sink([self](OsColor const& color) {
        self->m_disabledForegroundColor = color;
        self->applyTitleColor();
    }));
    m_cancellables.push_back(onMain(model.normalForegroundColor.publisher()).sink([self](OsColor const& color) {
        self->m_normalForegroundColor = color;
        self->applyTitleColor();
    }));
    m_cancellables.push_back(onMain(model.downloadProgress.publisher()).sink([uiView](double progress) {
        if (auto view = uiView()) {
            view->radialProgress()->progress = progress;
            view->radialProgress()->setNeedsDisplay();
        }
    }));
    m_cancellables.push_back(onMain(model.enabled.publisher()).sink([self, uiView](bool enabled) {
        if (auto view = uiView()) {
            view->button()->setEnabled(enabled);
            self->applyTitleColor();
        }
    }));
    m_cancellables.push_back(onMain(model.imageName.publisher()).sink([self, uiView](std::optional<std::string> const& name) {
        if (auto view = uiView()) {
            view->button()->setImage(name ? OsImage::systemImageNamed(*name) : std::nullopt);
            self->parentNeedsLayout();
        }
    }));
    m_cancellables.push_back(onMain(model.price.publisher()).sink([self, uiView](std::string const& title) {
        if (auto view = uiView()) {
            view->button()->setTitle(title);
            view->button()->setTitleFont(OsFont::preferredFontForTextStyle(OsFontTextStyle::Callout));
            self->parentNeedsLayout();
        }
    }));
    m_cancellables.push_back(onMain(model.viewState.publisher()).sink([uiView](BuyButtonViewState state) {
        auto view = uiView();
        if (!view)
            return;
        view->button()->setAlpha(state == BuyButtonViewState::showButton ? 1 : 0);
        view->radialProgress()->setAlpha(state == BuyButtonViewState::showProgress ? 1 : 0);
        view->spinner()->setAlpha(state == BuyButtonViewState::showSpinner ? 1 : 0);
        view->radialProgress()->setIsAccessibilityElement(state == BuyButtonViewState::showProgress);
        view->spinner()->setIsAccessibilityElement(state == BuyButtonViewState::showSpinner);
    }));
}
