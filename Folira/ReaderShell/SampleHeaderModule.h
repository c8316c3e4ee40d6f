#pragma once

#include "BuyButtonModule.h"
#include "CoverServicing.h"
#include "OsAnyCancellable.h"
#include "OsDeclView.h"
#include "OsImage.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "WantToReadManaging.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BookProviding;
class EnabledStateProviding;
class ReadingAnalyticsProvider;

// What the sample header module is built from.
struct SampleHeaderServices {
    std::shared_ptr<BookProviding> bookProviderService;
    std::shared_ptr<CoverServicing> coverService;
    std::shared_ptr<WantToReadManaging> collectionService;
    std::shared_ptr<BuyButtonProviding> buyButtonProviderService;
    std::shared_ptr<EnabledStateProviding> enabledStateProvider;
};

struct SampleHeaderDataModel {
    std::string assetID;
    std::string title;
    std::string author;
    bool operator==(SampleHeaderDataModel const&) const = default;
};

// What the sample header view draws.
class SampleHeaderViewModel : public OsObservableObject {
public:
    static std::shared_ptr<SampleHeaderViewModel> create() { return std::shared_ptr<SampleHeaderViewModel>(new SampleHeaderViewModel); }
    // A blank 1 × 1 picture until the cover arrives.
    static OsImage blankCoverImage();

    OsPublished<OsImage> coverImage { this, blankCoverImage() };
    OsPublished<std::string> title { this, std::string() };
    OsPublished<std::string> author { this, std::string() };
    OsPublished<bool> isInWantToRead { this, false };
    OsPublished<bool> disabled { this, false };
    // The buy button's view; a progress indicator until one is hosted.
    OsPublished<OsDeclView> buyButton { this, OsDeclView() };
    bool buyButtonIsPlaceholder { true };

private:
    SampleHeaderViewModel();
};

class SampleHeaderInteractorListener {
public:
    virtual ~SampleHeaderInteractorListener() = default;
    virtual void sampleHeaderDataDidLoad(SampleHeaderDataModel const&) = 0;
    virtual void wantToReadDidChange(WantToReadManaging::Result const&) = 0;
};
using SampleHeaderDataManagerListener = SampleHeaderInteractorListener;

class SampleHeaderDataManagerType {
public:
    virtual ~SampleHeaderDataManagerType() = default;
    virtual void start() = 0;
    virtual void getCoverImage(OsSize, std::function<void(CoverServicing::Result const&)>) = 0;
    virtual void setInWantToRead(bool) = 0;
};

class SampleHeaderDataManager : public SampleHeaderDataManagerType {
public:
    explicit SampleHeaderDataManager(SampleHeaderServices const& configuration);
    SampleHeaderDataModel const& model() const { return m_model; }
    void setListener(std::weak_ptr<SampleHeaderDataManagerListener> listener) { m_listener = std::move(listener); }
    void start() override;
    void getCoverImage(OsSize, std::function<void(CoverServicing::Result const&)>) override;
    void setInWantToRead(bool) override;

private:
    SampleHeaderDataModel m_model;
    std::shared_ptr<CoverServicing> m_coverService;
    std::shared_ptr<WantToReadManaging> m_collectionService;
    std::weak_ptr<SampleHeaderDataManagerListener> m_listener;
};

class SampleHeaderInteractorType {
public:
    virtual ~SampleHeaderInteractorType() = default;
    virtual void start() = 0;
    virtual void getCoverImage(OsSize, std::function<void(CoverServicing::Result const&)>) = 0;
    virtual void handleWantToReadChange(bool add) = 0;
};

class SampleHeaderInteractor : public SampleHeaderInteractorType, public SampleHeaderDataManagerListener {
public:
    SampleHeaderInteractor(std::shared_ptr<SampleHeaderDataManagerType> dataManager, std::weak_ptr<ReadingAnalyticsProvider> analyticsProvider);
    void setListener(std::weak_ptr<SampleHeaderInteractorListener> listener) { m_listener = std::move(listener); }
    void start() override { m_dataManager->start(); }
    void getCoverImage(OsSize size, std::function<void(CoverServicing::Result const&)> completion) override
    {
        m_dataManager->getCoverImage(size, std::move(completion));
    }
    // Adding also records the want-list event; the view follows the
    // service's report, not this call.
    void handleWantToReadChange(bool add) override;
    void sampleHeaderDataDidLoad(SampleHeaderDataModel const&) override;
    void wantToReadDidChange(WantToReadManaging::Result const&) override;

private:
    std::weak_ptr<SampleHeaderInteractorListener> m_listener;
    std::shared_ptr<SampleHeaderDataManagerType> m_dataManager;
    std::weak_ptr<ReadingAnalyticsProvider> m_analyticsProvider;
};

class SampleHeaderRouterType {
public:
    virtual ~SampleHeaderRouterType() = default;
};
class SampleHeaderRouter : public SampleHeaderRouterType { };

class SampleHeaderEventHandlerType {
public:
    virtual ~SampleHeaderEventHandlerType() = default;
    virtual void wantToReadButtonTapped() = 0;
};

// The reader's side: where the buy button goes once the store has answered.
class BuyButtonHostingType {
public:
    virtual ~BuyButtonHostingType() = default;
    virtual void hostBuyButton(std::shared_ptr<BuyButtonPresenter> const&) = 0;
};

class SampleHeaderPresenterType : public BuyButtonHostingType {
public:
    virtual void start() = 0;
    virtual OsDeclView makeSampleHeaderView() = 0;
};

class SampleHeaderPresenter : public OsObject,
                              public SampleHeaderPresenterType,
                              public SampleHeaderEventHandlerType,
                              public SampleHeaderInteractorListener {
public:
    static constexpr double coverRequestSide = 204;

    static std::shared_ptr<SampleHeaderPresenter> create(std::shared_ptr<SampleHeaderRouterType> router,
        std::shared_ptr<SampleHeaderInteractorType> interactor, std::shared_ptr<BuyButtonProviding> buyButtonProvider,
        std::shared_ptr<EnabledStateProviding> enabledStateProvider);

    std::shared_ptr<SampleHeaderViewModel> const& viewModel() const { return m_viewModel; }
    std::shared_ptr<BuyButtonProviding> const& buyButtonProvider() const { return m_buyButtonProvider; }

    void start() override;
    OsDeclView makeSampleHeaderView() override;
    void hostBuyButton(std::shared_ptr<BuyButtonPresenter> const&) override;
    void wantToReadButtonTapped() override;
    void sampleHeaderDataDidLoad(SampleHeaderDataModel const&) override;
    void wantToReadDidChange(WantToReadManaging::Result const&) override;
    std::string className() const override { return "Folira.SampleHeaderPresenter"; }

    // The header's colours for the buy button's states.
    static void restyle(BuyButtonStyle&);

private:
    SampleHeaderPresenter() = default;
    void setBuyButtonView(OsDeclView, bool placeholder);

    std::shared_ptr<SampleHeaderRouterType> m_router;
    std::shared_ptr<SampleHeaderViewModel> m_viewModel;
    std::shared_ptr<SampleHeaderInteractorType> m_interactor;
    std::shared_ptr<BuyButtonProviding> m_buyButtonProvider;
    std::shared_ptr<EnabledStateProviding> m_enabledStateProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log { "com.kestrane.Folira", "SampleHeader" };
};

class SampleHeaderModuleFactory {
public:
    static std::shared_ptr<SampleHeaderPresenterType> makeSampleHeaderModule(SampleHeaderServices const&,
        std::shared_ptr<ReadingAnalyticsProvider> const& readingAnalytics);
};
