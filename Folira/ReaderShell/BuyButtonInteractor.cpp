#include "BuyButtonInteractor.h"

#include "OsApplication.h"
#include "OsDispatch.h"

#include <array>

namespace BuyButtonInteractorDetail {
constexpr std::array<std::pair<BuyButtonState, std::string_view>, 8> stateNames { {
    { BuyButtonState::unknown, "unknown" },
    { BuyButtonState::price, "price" },
    { BuyButtonState::buy, "buy" },
    { BuyButtonState::read, "read" },
    { BuyButtonState::canPreorder, "canPreorder" },
    { BuyButtonState::didPreorder, "didPreorder" },
    { BuyButtonState::spinner, "spinner" },
    { BuyButtonState::progress, "progress" },
} };

// Runs the block on the main thread: at once when already there.
void onMain(std::function<void()> block)
{
    if (OsDispatchQueue::isMainThread())
        block();
    else
        OsDispatchQueue::main()->async(std::move(block));
}
}

std::string_view rawValue(BuyButtonState state)
{
    for (auto const& [value, name] : BuyButtonInteractorDetail::stateNames) {
        if (value == state)
            return name;
    }
    return "unknown";
}

std::optional<BuyButtonState> buyButtonStateFromRawValue(std::string_view raw)
{
    for (auto const& [value, name] : BuyButtonInteractorDetail::stateNames) {
        if (name == raw)
            return value;
    }
    return std::nullopt;
}

std::shared_ptr<BuyButtonInteractor> BuyButtonInteractor::create(std::shared_ptr<BuyButtonDataManagerType> dataManager,
    std::function<bool()> isRunningInStoreDemoMode)
{
    if (!isRunningInStoreDemoMode)
        isRunningInStoreDemoMode = [] { return OsApplication::isRunningInStoreDemoMode(); };
    return std::shared_ptr<BuyButtonInteractor>(new BuyButtonInteractor(std::move(dataManager), std::move(isRunningInStoreDemoMode)));
}

BuyButtonInteractor::BuyButtonInteractor(std::shared_ptr<BuyButtonDataManagerType> dataManager, std::function<bool()> isRunningInStoreDemoMode)
    : m_dataManager(std::move(dataManager))
    , m_isRunningInStoreDemoMode(std::move(isRunningInStoreDemoMode))
{
}

bool BuyButtonInteractor::isInLibrary() const
{
    auto service = m_dataManager ? m_dataManager->buyBookService() : nullptr;
    if (service && service->isStore() && !service->isCloud() && !service->isLocal())
        return false;
    if (service && service->isSample())
        return false;
    if (m_canPreorder.value_or(false))
        return false;
    if (service && service->isPreordered())
        return false;
    return true;
}

void BuyButtonInteractor::updateButtonState()
{
    auto service = m_dataManager ? m_dataManager->buyBookService() : nullptr;
    if (isInLibrary())
        setButtonState(BuyButtonState::read);
    else if (service && service->isDownloading())
        setButtonState(BuyButtonState::progress);
    else if (m_willDownload)
        setButtonState(BuyButtonState::progress);
    else if (service && service->isPreordered())
        setButtonState(BuyButtonState::didPreorder);
    else if (m_canPreorder.value_or(false))
        setButtonState(BuyButtonState::canPreorder);
    else
        setButtonState(BuyButtonState::price);
}

void BuyButtonInteractor::setButtonState(BuyButtonState state)
{
    auto old = m_buttonState;
    m_buttonState = state;
    if (old != state)
        m_logger.notice("BuyButton state did change from {} to {}", std::string(rawValue(old)), std::string(rawValue(state)));
    publishButtonState();
}

void BuyButtonInteractor::setWillDownload(bool value)
{
    auto old = m_willDownload;
    m_willDownload = value;
    if (old != value)
        m_logger.notice("BuyButton willDownload did change from {} to {}", old, value);
}

void BuyButtonInteractor::publishButtonState()
{
    if (m_buttonState == BuyButtonState::unknown)
        updateButtonState();
    auto service = m_dataManager ? m_dataManager->buyBookService() : nullptr;
    bool canAct = isInLibrary() || (m_dataManager && m_dataManager->storeReachable() && m_buyParameters.has_value());
    bool notBlockedByDownload = !(service && service->isDownloading()) || (service && service->isAudiobook());
    bool enabled = canAct && notBlockedByDownload && !m_isRunningInStoreDemoMode();
    if (auto listener = m_listener.lock())
        listener->buttonStateDidChange(m_buttonState, enabled);
}

void BuyButtonInteractor::buyButtonTapped()
{
    switch (m_buttonState) {
    case BuyButtonState::unknown:
    case BuyButtonState::price:
    case BuyButtonState::canPreorder:
    case BuyButtonState::buy:
        setButtonState(BuyButtonState::spinner);
        purchase();
        return;
    case BuyButtonState::didPreorder:
    case BuyButtonState::read: {
        setButtonState(BuyButtonState::spinner);
        auto service = m_dataManager ? m_dataManager->buyBookService() : nullptr;
        if (!service)
            return scheduleDelayedUpdate();
        service->buyBookWithCompletion([self = shared_from_this()](bool) { self->scheduleDelayedUpdate(); });
        return;
    }
    case BuyButtonState::spinner:
    case BuyButtonState::progress:
        return;
    }
}

void BuyButtonInteractor::purchase()
{
    auto service = m_dataManager ? m_dataManager->buyBookService() : nullptr;
    auto rederive = [weak = weak_from_this()] {
        BuyButtonInteractorDetail::onMain([weak] {
            if (auto self = weak.lock())
                self->updateButtonState();
        });
    };
    if (!service) {
        setWillDownload(false);
        return rederive();
    }
    service->buyBookWithCompletion([self = shared_from_this(), rederive](bool success) {
        self->setWillDownload(success && !self->m_canPreorder.value_or(false));
        rederive();
    });
}

void BuyButtonInteractor::scheduleDelayedUpdate()
{
    OsDispatchQueue::main()->after(OsSeconds(1), [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->updateButtonState();
    });
}

void BuyButtonInteractor::dataModelDidChange(BuyButtonDataModel const& model)
{
    m_buyParameters = model.buyParameters;
    m_canPreorder = model.canPreorder;
    updateButtonState();
    publishButtonState();
}

void BuyButtonInteractor::stateInputsDidChange()
{
    updateButtonState();
    publishButtonState();
}
