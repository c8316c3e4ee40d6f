#pragma once

#include "BuyButtonViewModel.h"
#include "OsAnyCancellable.h"
#include "OsView.h"
#include "OsViewController.h"

#include <memory>
#include <vector>

class BuyButtonEventHandlerType;
class OsButton;
class RadialProgressView;

// The buy button with platform controls: the titled button, the download
// ring and a spinner, stacked in one place.
class BuyButtonUIView : public OsView {
public:
    static std::shared_ptr<BuyButtonUIView> create();
    std::shared_ptr<OsButton> const& button() const { return m_button; }
    std::shared_ptr<RadialProgressView> const& radialProgress() const { return m_radialProgress; }
    std::shared_ptr<OsView> const& spinner() const { return m_spinner; }
    double trackThickness { 2 };

    void layoutSubviews() override;
    OsSize intrinsicContentSize() const override;
    OsSize sizeThatFits(OsSize) const override;

private:
    BuyButtonUIView();
    void setUp();
    std::shared_ptr<OsButton> m_button;
    std::shared_ptr<RadialProgressView> m_radialProgress;
    std::shared_ptr<OsView> m_spinner;
};

// Shows a buy-button view model with the platform controls and sends taps
// to its event handler.
class BuyButtonUIViewController : public OsViewController {
public:
    static std::shared_ptr<BuyButtonUIViewController> create(std::shared_ptr<BuyButtonViewModel> viewModel,
        std::weak_ptr<BuyButtonEventHandlerType> eventHandler, double radialProgressThickness);

    std::shared_ptr<BuyButtonViewModel> const& viewModel() const { return m_viewModel; }
    void loadView() override;
    void viewDidLoad() override;
    void buyButtonPressed();
    std::string className() const override { return "Folira.BuyButtonUIViewController"; }

private:
    BuyButtonUIViewController() = default;
    void bind();
    void applyTitleColor();
    void parentNeedsLayout();

    std::shared_ptr<BuyButtonViewModel> m_viewModel;
    std::weak_ptr<BuyButtonEventHandlerType> m_eventHandler;
    std::vector<OsAnyCancellable> m_cancellables;
    double m_radialProgressThickness { 2 };
    OsColor m_normalForegroundColor { OsColor::clearColor() };
    OsColor m_disabledForegroundColor { OsColor::clearColor() };
};
