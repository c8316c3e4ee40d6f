#pragma once

#include "BuyButtonInteractor.h"
#include "BuyButtonStyle.h"
#include "BuyButtonViewModel.h"
#include "HXMutableFutureValue.h"
#include "OsDeclView.h"
#include "OsNotificationCenter.h"
#include "OsObject.h"
#include "PLUserPublishingProductProfile.h"

#include <memory>
#include <optional>

class RDReachability;

using BuyButtonProfileFuture = HXMutableFutureValue<PLUserPublishingProductProfile>;

// What a host keeps of a buy-button module: it feeds it download progress.
class BuyButtonPresenterType {
public:
    virtual ~BuyButtonPresenterType() = default;
    virtual void progressHandler(double fraction) = 0;
};

// What an embedder gets: the button's declarative view.
class BuyButtonProviding {
public:
    virtual ~BuyButtonProviding() = default;
    virtual OsDeclView makeBuyButtonView() = 0;
};

class BuyButtonEventHandlerType {
public:
    virtual ~BuyButtonEventHandlerType() = default;
    virtual void buyButtonTapped() = 0;
};

// Holds the store offer of the book, watches the network, and tells the
// interactor when either changes. Runs on its caller's thread.
class BuyButtonDataManager : public OsObject, public BuyButtonDataManagerType, public REBuyBookServiceDelegate {
public:
    static std::shared_ptr<BuyButtonDataManager> create(std::shared_ptr<BuyButtonProfileFuture> profileFuture,
        std::shared_ptr<REBuyBookService> const& buyBookService);

    std::shared_ptr<REBuyBookService> buyBookService() const override { return m_buyBookService.lock(); }
    void setListener(std::weak_ptr<BuyButtonDataManagerListener> listener) { m_listener = std::move(listener); }
    bool storeReachable() const override;
    void loadData() override;
    BuyButtonDataModel dataModel() const override { return m_dataModel; }
    std::shared_ptr<RDReachability> const& networkReachability() const { return m_networkReachability; }

    void networkReachabilityChangedWithNotification(OsNotification const&);
    void preorderedStateChanged() override;
    std::string className() const override { return "BuyButtonDataManager"; }

private:
    BuyButtonDataManager() = default;
    void profileArrived(std::optional<PLUserPublishingProductProfile> const&);

    BuyButtonDataModel m_dataModel;
    std::shared_ptr<BuyButtonProfileFuture> m_profileFuture;
    std::weak_ptr<REBuyBookService> m_buyBookService;
    std::weak_ptr<BuyButtonDataManagerListener> m_listener;
    std::shared_ptr<RDReachability> m_networkReachability;
};

// Turns the interactor's states into what the view model shows, passes
// taps on and shows download progress.
class BuyButtonPresenter : public OsObject,
                           public BuyButtonPresenterType,
                           public BuyButtonProviding,
                           public BuyButtonEventHandlerType,
                           public BuyButtonInteractorListener {
public:
    static std::shared_ptr<BuyButtonPresenter> create(std::shared_ptr<BuyButtonInteractorType> interactor);

    BuyButtonStyle const& style() const { return m_style; }
    // Hosts restyle the button for where they show it.
    BuyButtonStyle& mutableStyle() { return m_style; }
    std::shared_ptr<BuyButtonViewModel> const& viewModel() const { return m_viewModel; }
    std::shared_ptr<BuyButtonInteractorType> const& interactor() const { return m_interactor; }

    void buttonStateDidChange(BuyButtonState, bool enabled) override;
    void progressHandler(double fraction) override;
    void buyButtonTapped() override;
    OsDeclView makeBuyButtonView() override;
    std::string className() const override { return "Folira.BuyButtonPresenter"; }

private:
    BuyButtonPresenter() = default;
    struct Fill {
        std::string price;
        std::optional<std::string> compactPrice;
        BuyButtonViewModel::Kind kind { BuyButtonViewModel::Kind::regular };
        bool enabled { false };
        OsColor normalForegroundColor;
        OsColor normalBackgroundColor;
        std::optional<OsColor> frameColor;
        std::optional<std::string> imageName;
    };
    Fill buyFill(bool enabled) const;
    Fill canPreorderFill(bool enabled, BuyButtonDataModel const&) const;
    Fill preorderedFill(BuyButtonDataModel const&) const;
    Fill generalFill(BuyButtonState, bool enabled, BuyButtonDataModel const&) const;
    void apply(Fill, BuyButtonDataModel const&);

    BuyButtonStyle m_style;
    std::shared_ptr<BuyButtonViewModel> m_viewModel;
    std::shared_ptr<BuyButtonInteractorType> m_interactor;
};

class BuyButtonModuleFactory {
public:
    // Wires and starts the module; the presenter holds the rest.
    static std::shared_ptr<BuyButtonPresenter> createModule(std::shared_ptr<BuyButtonProfileFuture> profileFuture,
        std::shared_ptr<REBuyBookService> const& buyBookService);
};
