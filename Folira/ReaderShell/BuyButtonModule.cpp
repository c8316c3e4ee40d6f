#include "BuyButtonModule.h"

#include "BuyButtonView.h"
#include "FundraExtensions.h"
#include "GZAccountsProvider.h"
#include "GZRestrictionsProvider.h"
#include "OsBundle.h"
#include "OsProcessInfo.h"
#include "RDReachability.h"

namespace {
std::optional<std::string> nonEmpty(std::optional<std::string> const& text)
{
    return text && !text->empty() ? text : std::nullopt;
}
}

std::string BuyButtonDataModel::priceText() const
{
    if (!offerType || *offerType == 1 || *offerType == 3)
        return priceString.value_or("");
    if (*offerType == 2)
        return OsBundle::mainBundle()->localizedString("Free", "");
    return {};
}

std::shared_ptr<BuyButtonDataManager> BuyButtonDataManager::create(std::shared_ptr<BuyButtonProfileFuture> profileFuture,
    std::shared_ptr<REBuyBookService> const& buyBookService)
{
    auto manager = std::shared_ptr<BuyButtonDataManager>(new BuyButtonDataManager);
    manager->m_profileFuture = std::move(profileFuture);
    manager->m_buyBookService = buyBookService;
    if (buyBookService)
        buyBookService->setServiceDelegate(manager);
    return manager;
}

void BuyButtonDataManager::loadData()
{
    auto listener = m_listener.lock();
    if (!listener)
        return;
    auto service = buyBookService();
    m_dataModel.isAudiobook = service ? service->isAudiobook() : false;
    listener->dataModelDidChange(m_dataModel);
    if (m_profileFuture) {
        // The pending answer keeps the listener alive; the manager itself is
        // held weakly so that a module closed meanwhile takes nothing in.
        m_profileFuture->get([weak = weakAs<BuyButtonDataManager>(), listener](std::optional<PLUserPublishingProductProfile> const& profile,
                                 std::optional<OsError> const&) {
            if (auto self = weak.lock())
                self->profileArrived(profile);
        });
    }
    if (OsProcessInfo::environmentValue("JWTestConfigurationFilePath"))
        return;
    m_networkReachability = RDReachability::reachabilityForInternetConnection();
    if (m_networkReachability) {
        OsNotificationCenter::defaultCenter()->addObserver(sharedAs<BuyButtonDataManager>(),
            &BuyButtonDataManager::networkReachabilityChangedWithNotification, std::string(kNetworkReachabilityChangedNotification),
            m_networkReachability);
        m_networkReachability->startNotifier();
    }
}

void BuyButtonDataManager::profileArrived(std::optional<PLUserPublishingProductProfile> const& profile)
{
    if (!profile)
        return;
    m_dataModel.buyParameters = profile->buyParameters;
    auto action = profile->actionTextWithType(0);
    m_dataModel.price = profile->priceString.empty() ? action : std::optional<std::string>(profile->priceString);
    m_dataModel.priceString = profile->priceString;
    m_dataModel.action = action;
    m_dataModel.canPreorder = profile->isPreorder;
    m_dataModel.offerType = profile->offerType;
    if (auto listener = m_listener.lock())
        listener->dataModelDidChange(m_dataModel);
}

bool BuyButtonDataManager::storeReachable() const
{
    if (auto service = buyBookService()) {
        if (auto answer = service->storeReachable())
            return *answer;
    }
    if (RDReachability::isOffline())
        return false;
    if (auto accounts = GZAccountsProvider::sharedProvider(); accounts && accounts->isStoreAccountManagedKestraneID())
        return false;
    return GZRestrictionsProvider::sharedProvider()->isBookStoreAllowed();
}

void BuyButtonDataManager::networkReachabilityChangedWithNotification(OsNotification const&)
{
    if (auto listener = m_listener.lock())
        listener->stateInputsDidChange();
}

void BuyButtonDataManager::preorderedStateChanged()
{
    if (auto listener = m_listener.lock())
        listener->stateInputsDidChange();
}

std::shared_ptr<BuyButtonPresenter> BuyButtonPresenter::create(std::shared_ptr<BuyButtonInteractorType> interactor)
{
    auto presenter = std::shared_ptr<BuyButtonPresenter>(new BuyButtonPresenter);
    // Module-built buttons draw no border unless something sets one again.
    presenter->m_style.frameWidth = 0;
    presenter->m_viewModel = BuyButtonViewModel::create();
    presenter->m_interactor = std::move(interactor);
    return presenter;
}

BuyButtonPresenter::Fill BuyButtonPresenter::buyFill(bool enabled) const
{
    return { m_style.buyDefaultTitle, std::nullopt, BuyButtonViewModel::Kind::regular, enabled, m_style.buyStateTextColor,
        m_style.buyStateBackgroundFillColor, m_style.buyStateFrameColor, std::nullopt };
}

BuyButtonPresenter::Fill BuyButtonPresenter::canPreorderFill(bool enabled, BuyButtonDataModel const& model) const
{
    return { nonEmpty(model.price).value_or(m_style.canPreorderDefaultTitle), std::nullopt, BuyButtonViewModel::Kind::canPreorder, enabled,
        m_style.preorderStateTextColor, m_style.preorderStateBackgroundFillColor, m_style.preorderStateFrameColor, std::nullopt };
}

BuyButtonPresenter::Fill BuyButtonPresenter::preorderedFill(BuyButtonDataModel const& model) const
{
    return { m_style.preorderedDefaultTitle, nonEmpty(model.price).value_or(m_style.canPreorderDefaultTitle), BuyButtonViewModel::Kind::didPreorder,
        false, m_style.preorderedStateTextColor, m_style.preorderedStateBackgroundFillColor, std::nullopt, std::string("checkmark") };
}

BuyButtonPresenter::Fill BuyButtonPresenter::generalFill(BuyButtonState state, bool enabled, BuyButtonDataModel const& model) const
{
    std::string title;
    if (state == BuyButtonState::read)
        title = model.isAudiobook.value_or(false) ? m_style.listenDefaultTitle : m_style.readDefaultTitle;
    else
        title = nonEmpty(model.price).value_or(m_style.buyDefaultTitle);
    return { title, std::nullopt, BuyButtonViewModel::Kind::regular, enabled, m_style.textColor, m_style.backgroundFillColor, m_style.frameColor,
        std::nullopt };
}

void BuyButtonPresenter::apply(Fill fill, BuyButtonDataModel const& model)
{
    std::string label = model.action.value_or(model.price.value_or(""));
    std::string value = model.priceText();
    bool bordered = fill.frameColor && m_style.frameWidth > 0;
    double frameWidth = bordered ? m_style.frameWidth : 0;
    std::optional<OsColor> frameColor = bordered ? fill.frameColor : std::nullopt;
    auto style = m_style;
    dispatchAsyncOnMainIfNeeded([weak = weakAs<BuyButtonPresenter>(), fill, label, value, frameWidth, frameColor, style] {
        auto self = weak.lock();
        if (!self)
            return;
        auto& model = *self->m_viewModel;
        model.price = fill.price;
        model.compactPrice = fill.compactPrice;
        model.kind = fill.kind;
        model.rdaxAccessibilityLabel = label;
        model.rdaxAccessibilityValue = value;
        model.enabled = fill.enabled;
        model.normalForegroundColor = fill.normalForegroundColor;
        model.disabledForegroundColor = style.disabledTextColor;
        model.normalBackgroundColor = fill.normalBackgroundColor;
        model.disabledBackgroundColor = style.disabledBackgroundFillColor;
        model.progressColor = style.progressColor;
        model.frameWidth = frameWidth;
        model.frameColor = frameColor;
        model.imageName = fill.imageName;
        model.buttonCornerRadius = style.buttonCornerRadius;
    });
}

void BuyButtonPresenter::buttonStateDidChange(BuyButtonState state, bool enabled)
{
    dispatchAsyncOnMainIfNeeded([weak = weakAs<BuyButtonPresenter>(), state] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_viewModel->viewState = state == BuyButtonState::progress ? BuyButtonViewState::showProgress
            : state == BuyButtonState::spinner                          ? BuyButtonViewState::showSpinner
                                                                        : BuyButtonViewState::showButton;
    });
    auto dataManager = m_interactor ? m_interactor->dataManager() : nullptr;
    auto model = dataManager ? dataManager->dataModel() : BuyButtonDataModel();
    switch (state) {
    case BuyButtonState::buy:
        return apply(buyFill(enabled), model);
    case BuyButtonState::canPreorder:
        return apply(canPreorderFill(enabled, model), model);
    case BuyButtonState::didPreorder:
        return apply(preorderedFill(model), model);
    default:
        if (model.canPreorder.value_or(false))
            return apply(canPreorderFill(enabled, model), model);
        return apply(generalFill(state, enabled, model), model);
    }
}

void BuyButtonPresenter::progressHandler(double fraction)
{
    dispatchAsyncOnMainIfNeeded([weak = weakAs<BuyButtonPresenter>(), fraction] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_viewModel->viewState = BuyButtonViewState::showProgress;
        self->m_viewModel->downloadProgress = fraction;
    });
}

void BuyButtonPresenter::buyButtonTapped()
{
    if (m_interactor)
        m_interactor->buyButtonTapped();
}

OsDeclView BuyButtonPresenter::makeBuyButtonView()
{
    return OsDeclMake<BuyButtonView>(m_viewModel, weakAs<BuyButtonPresenter>());
}

std::shared_ptr<BuyButtonPresenter> BuyButtonModuleFactory::createModule(std::shared_ptr<BuyButtonProfileFuture> profileFuture,
    std::shared_ptr<REBuyBookService> const& buyBookService)
{
    auto dataManager = BuyButtonDataManager::create(std::move(profileFuture), buyBookService);
    auto interactor = BuyButtonInteractor::create(dataManager);
    dataManager->setListener(interactor);
    auto presenter = BuyButtonPresenter::create(interactor);
    interactor->setListener(presenter);
    dataManager->loadData();
    interactor->updateButtonState();
    interactor->publishButtonState();
    return presenter;
}
