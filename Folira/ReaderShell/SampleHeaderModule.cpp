#include "SampleHeaderModule.h"

#include "BookEntity.h"
#include "BookProviding.h"
#include "EnabledStateProvider.h"
#include "FundraExtensions.h"
#include "HXColors.h"
#include "OsDispatch.h"
#include "ReadingAnalyticsProvider.h"
#include "SampleHeaderView.h"

namespace {
// An indeterminate progress indicator in the buy button's place.
OsDeclView buyButtonPlaceholder()
{
    return OsDeclText("…").accessibilityLabel("Loading").accessibilityIdentifier("SampleHeaderBuyButtonPlaceholder");
}
}

OsImage SampleHeaderViewModel::blankCoverImage()
{
    auto bitmap = OsBitmap::make(1, 1);
    return OsImage::imageWithBitmap(bitmap, 1);
}

SampleHeaderViewModel::SampleHeaderViewModel()
{
    buyButton = buyButtonPlaceholder();
}

SampleHeaderDataManager::SampleHeaderDataManager(SampleHeaderServices const& configuration)
    : m_coverService(configuration.coverService)
    , m_collectionService(configuration.collectionService)
{
    auto entity = configuration.bookProviderService ? configuration.bookProviderService->bookEntity() : nullptr;
    if (entity)
        m_model = { entity->assetID(), entity->title(), entity->author() };
}

void SampleHeaderDataManager::start()
{
    if (m_collectionService)
        m_collectionService->start();
    auto listener = m_listener.lock();
    if (!listener)
        return;
    if (m_collectionService) {
        std::weak_ptr<SampleHeaderDataManagerListener> weak = listener;
        m_collectionService->registerForWantToReadDidChange(m_model.assetID, [weak](WantToReadManaging::Result const& result) {
            if (auto target = weak.lock())
                target->wantToReadDidChange(result);
        });
    }
    listener->sampleHeaderDataDidLoad(m_model);
}

void SampleHeaderDataManager::getCoverImage(OsSize size, std::function<void(CoverServicing::Result const&)> completion)
{
    if (!m_coverService) {
        completion(OsError("SampleHeaderErrorDomain", 1, "no cover service"));
        return;
    }
    m_coverService->getCoverImage(m_model.assetID, size, std::move(completion));
}

void SampleHeaderDataManager::setInWantToRead(bool inWantToRead)
{
    if (m_collectionService)
        m_collectionService->setInWantToRead(m_model.assetID, inWantToRead);
}

SampleHeaderInteractor::SampleHeaderInteractor(std::shared_ptr<SampleHeaderDataManagerType> dataManager,
    std::weak_ptr<ReadingAnalyticsProvider> analyticsProvider)
    : m_dataManager(std::move(dataManager))
    , m_analyticsProvider(std::move(analyticsProvider))
{
}

void SampleHeaderInteractor::handleWantToReadChange(bool add)
{
    m_dataManager->setInWantToRead(add);
    if (!add)
        return;
    if (auto analytics = m_analyticsProvider.lock())
        analytics->submitReadingActionEvent(0, true);
}

void SampleHeaderInteractor::sampleHeaderDataDidLoad(SampleHeaderDataModel const& model)
{
    if (auto listener = m_listener.lock())
        listener->sampleHeaderDataDidLoad(model);
}

void SampleHeaderInteractor::wantToReadDidChange(WantToReadManaging::Result const& result)
{
    if (auto listener = m_listener.lock())
        listener->wantToReadDidChange(result);
}

std::shared_ptr<SampleHeaderPresenter> SampleHeaderPresenter::create(std::shared_ptr<SampleHeaderRouterType> router,
    std::shared_ptr<SampleHeaderInteractorType> interactor, std::shared_ptr<BuyButtonProviding> buyButtonProvider,
    std::shared_ptr<EnabledStateProviding> enabledStateProvider)
{
    auto presenter = std::shared_ptr<SampleHeaderPresenter>(new SampleHeaderPresenter);
    presenter->m_router = std::move(router);
    presenter->m_interactor = std::move(interactor);
    presenter->m_buyButtonProvider = std::move(buyButtonProvider);
    presenter->m_enabledStateProvider = std::move(enabledStateProvider);
    presenter->m_viewModel = SampleHeaderViewModel::create();
    if (auto buyButton = std::dynamic_pointer_cast<BuyButtonPresenter>(presenter->m_buyButtonProvider))
        restyle(buyButton->mutableStyle());
    return presenter;
}

void SampleHeaderPresenter::restyle(BuyButtonStyle& style)
{
    style.textColor = OsColor::whiteColor();
    style.disabledTextColor = OsColor::tertiaryLabelColor();
    style.backgroundFillColor = OsColor::labelColor();
    style.disabledBackgroundFillColor = OsColor::secondarySystemBackgroundColor();
    style.frameColor = OsColor::clearColor();
    style.frameWidth = 0;
    style.buyStateTextColor = OsColor::labelColor();
    style.buyStateBackgroundFillColor = OsColor::whiteColor();
    style.buyStateFrameColor = OsColor::labelColor();
    style.preorderStateTextColor = OsColor::whiteColor();
    style.preorderStateBackgroundFillColor = hx_foliraOrange();
    style.preorderStateFrameColor = hx_foliraOrange();
}

void SampleHeaderPresenter::start()
{
    m_interactor->start();
    if (m_enabledStateProvider) {
        std::weak_ptr<SampleHeaderViewModel> viewModel = m_viewModel;
        m_cancellables.push_back(m_enabledStateProvider->enabledStatePublisher().sink([viewModel](bool enabled) {
            dispatchAsyncOnMainIfNeeded([viewModel, enabled] {
                if (auto model = viewModel.lock())
                    model->disabled = !enabled;
            });
        }));
    }
    m_interactor->getCoverImage({ coverRequestSide, coverRequestSide }, [weak = weakAs<SampleHeaderPresenter>()](CoverServicing::Result const& result) {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto error = std::get_if<OsError>(&result)) {
            self->m_log.error("getCoverImage recieved an error: {}", OsPrivate(error->localizedDescription()));
            return;
        }
        auto image = std::get<OsImage>(result);
        dispatchAsyncOnMainIfNeeded([weak, image] {
            if (auto presenter = weak.lock())
                presenter->m_viewModel->coverImage = image;
        });
    });
}

void SampleHeaderPresenter::setBuyButtonView(OsDeclView view, bool placeholder)
{
    m_viewModel->buyButtonIsPlaceholder = placeholder;
    m_viewModel->buyButton = std::move(view);
}

OsDeclView SampleHeaderPresenter::makeSampleHeaderView()
{
    if (m_buyButtonProvider)
        setBuyButtonView(m_buyButtonProvider->makeBuyButtonView(), false);
    else
        setBuyButtonView(buyButtonPlaceholder(), true);
    return OsDeclMake<SampleHeaderView>(m_viewModel, weakAs<SampleHeaderPresenter>());
}

void SampleHeaderPresenter::hostBuyButton(std::shared_ptr<BuyButtonPresenter> const& buyButton)
{
    if (!buyButton)
        return;
    restyle(buyButton->mutableStyle());
    dispatchAsyncOnMainIfNeeded([weak = weakAs<SampleHeaderPresenter>(), buyButton] {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_buyButtonProvider = buyButton;
        self->setBuyButtonView(buyButton->makeBuyButtonView(), false);
    });
}

void SampleHeaderPresenter::wantToReadButtonTapped()
{
    m_interactor->handleWantToReadChange(!m_viewModel->isInWantToRead.value());
}

void SampleHeaderPresenter::sampleHeaderDataDidLoad(SampleHeaderDataModel const& model)
{
    dispatchAsyncOnMainIfNeeded([weak = weakAs<SampleHeaderPresenter>(), model] {
        if (auto self = weak.lock()) {
            self->m_viewModel->title = model.title;
            self->m_viewModel->author = model.author;
        }
    });
}

void SampleHeaderPresenter::wantToReadDidChange(WantToReadManaging::Result const& result)
{
    if (auto error = std::get_if<OsError>(&result)) {
        m_log.error("wantToReadDidChange recieved an error: {}", OsPrivate(error->localizedDescription()));
        return;
    }
    bool inWantToRead = std::get<bool>(result);
    dispatchAsyncOnMainIfNeeded([weak = weakAs<SampleHeaderPresenter>(), inWantToRead] {
        if (auto self = weak.lock())
            self->m_viewModel->isInWantToRead = inWantToRead;
    });
}

std::shared_ptr<SampleHeaderPresenterType> SampleHeaderModuleFactory::makeSampleHeaderModule(SampleHeaderServices const& services,
    std::shared_ptr<ReadingAnalyticsProvider> const& readingAnalytics)
{
    auto router = std::make_shared<SampleHeaderRouter>();
    auto dataManager = std::make_shared<SampleHeaderDataManager>(services);
    auto interactor = std::make_shared<SampleHeaderInteractor>(dataManager, readingAnalytics);
    dataManager->setListener(interactor);
    auto presenter = SampleHeaderPresenter::create(router, interactor, services.buyButtonProviderService, services.enabledStateProvider);
    interactor->setListener(presenter);
    presenter->start();
    return presenter;
}
